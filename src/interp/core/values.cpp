/*
 * Keeps one shared number, logic and list table, each built on first use.
 */
#include "interp/core/values.h"

namespace kv {

NumberTable& number_table() {
    static NumberTable table;
    return table;
}

LogicTable& logic_table() {
    static LogicTable table;
    return table;
}

ListTable& list_table() {
    static ListTable table;
    return table;
}

}  // namespace kv
