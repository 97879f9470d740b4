#include "interp/value_types.h"

namespace kv {

std::optional<ResultType> value_type_of_id(int32_t id) {
    switch (id) {
        case 43:
            return ResultType::kNumber;
        case 63:
            return ResultType::kLogic;
        case 51:
            return ResultType::kText;
        case 44:
            return ResultType::kPicture;
        case 246:
            return ResultType::kBackground;
        case 48:
            return ResultType::kMap;
        case 49:
            return ResultType::kSprite;
        case 45:
            return ResultType::kSound;
        case 46:
            return ResultType::kMusic;
        default:
            return std::nullopt;
    }
}

int32_t id_of_value_type(ResultType type) {
    switch (type) {
        case ResultType::kNumber:
            return 43;
        case ResultType::kLogic:
            return 63;
        case ResultType::kText:
            return 51;
        case ResultType::kPicture:
            return 44;
        case ResultType::kBackground:
            return 246;
        case ResultType::kMap:
            return 48;
        case ResultType::kSprite:
            return 49;
        case ResultType::kSound:
            return 45;
        case ResultType::kMusic:
            return 46;
        default:
            return -1;
    }
}

int32_t table_count(ResultType type) {
    if (type == ResultType::kCommand) return 0;
    return with_value_type(type, [](auto t) { return decltype(t)::table().count(); });
}

bool is_reference_type(ResultType type) {
    return type != ResultType::kNumber && type != ResultType::kLogic &&
           type != ResultType::kCommand;
}

}  // namespace kv
