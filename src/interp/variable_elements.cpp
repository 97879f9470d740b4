// The compiler's side of elements that stand for a variable: a property item
// declared under a variable takes that variable's place (data index, list,
// local offset, list number) from the loader, and a reference to it is
// resolved as a read or an assignment of the variable would be.
#include "core/variable_element.h"
#include "image/program_tree.h"
#include "interp/compiler.h"
#include "interp/elements.h"
#include "interp/value_types.h"

namespace kv {

namespace {

bool address_of(int32_t index, ResultType type, bool assignment, VariableAddress& out) {
    const ProgramTree& tree = program_tree();
    if (!tree.program.contains(index)) return false;
    const TreeItem& item = tree.program.items[index];
    if (item.table != kTableGlobal && item.table != kTableLocal) return false;
    const bool global = item.table == kTableGlobal;
    const TreeChunk& chunk = global ? tree.global : tree.local;
    if (!chunk.contains(item.index)) return false;
    // Only an item below a declaration of the type stands for a variable.
    int32_t owner = chunk.info[item.index].parent;
    while (owner >= 0 && value_type_of_id(chunk.items[owner].function_id) != type)
        owner = chunk.info[owner].parent;
    if (owner < 0) return false;
    const ItemInfo& info = chunk.info[item.index];
    if (info.data_index < 0 || info.data_index >= table_count(type)) return false;
    const PendingCounts& pending = pending_counts();
    if (global) {
        out.data1 = info.data_index;
        out.data2 = info.list;
        out.kind = info.list == -1 ? Address::global : Address::global_list;
        return info.list == -1 || list_table().contains(info.list);
    }
    if (info.local_offset < 1) return false;
    out.data1 = info.local_offset + (assignment ? 0 : pending.values[static_cast<int>(type)]);
    out.data2 = -1;
    out.kind = Address::local;
    if (info.list != -1) {
        if (info.list_number < 1) return false;
        out.kind = Address::local_list;
        out.data2 = info.list_number + (assignment ? 0 : pending.lists);
    }
    return true;
}

bool compile_first_child(int32_t index, ResultType type) {
    const TreeChunk& p = program_tree().program;
    const int32_t child = p.contains(index) ? p.first_child(index) : -1;
    return child != -1 && compile_item(type, child);
}

}  // namespace

void link_variable_elements() {
    variable_element_link() = {&address_of, &compile_first_child};
}

}  // namespace kv
