/*
 * Answers lookups about value types: declaration IDs and types are matched through the catalogue's
 * variable rows, and counts come from each type's table.
 */
#include "interp/value_types.h"

namespace kv {

std::optional<ResultType> value_type_of_id(int32_t id) {
    const ElementRow* row = find_element(id);
    if (!row || row->role != ElementRole::kVariable) return std::nullopt;
    return row->declared;
}

int32_t id_of_value_type(ResultType type) {
    for (const ElementRow& row : all_elements())
        if (row.role == ElementRole::kVariable && row.declared == type) return row.id;
    return -1;
}

int32_t table_count(ResultType type) {
    // Commands have no table; without this test with_value_type's default would count the music
    // table.
    if (type == ResultType::kCommand) return 0;
    return with_value_type(type, [](auto t) { return decltype(t)::table().count(); });
}

bool is_reference_type(ResultType type) {
    return type != ResultType::kNumber && type != ResultType::kLogic &&
           type != ResultType::kCommand;
}

}  // namespace kv
