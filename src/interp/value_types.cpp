#include "interp/value_types.h"

namespace kv {

namespace {

// Each value type and the function ID of its declarations.
constexpr struct {
    ResultType type;
    int32_t id;
} kValueTypes[] = {
    {ResultType::kNumber, element::kReal},
    {ResultType::kLogic, element::kLogic},
    {ResultType::kText, element::kText},
    {ResultType::kPicture, element::kPicture},
    {ResultType::kBackground, element::kBackground},
    {ResultType::kMap, element::kMap},
    {ResultType::kSprite, element::kSprite},
    {ResultType::kSound, element::kSound},
    {ResultType::kMusic, element::kMusic},
};

}  // namespace

std::optional<ResultType> value_type_of_id(int32_t id) {
    for (const auto& v : kValueTypes)
        if (v.id == id) return v.type;
    return std::nullopt;
}

int32_t id_of_value_type(ResultType type) {
    for (const auto& v : kValueTypes)
        if (v.type == type) return v.id;
    return -1;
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
