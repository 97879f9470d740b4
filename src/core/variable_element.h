#pragma once
// Elements that stand for a variable. A property item declared under a
// variable (a sprite's `sprite_x`, `sprite_vis` ...) refers to that variable
// or list element wherever the program names it. The compiler finds the entry
// the way it does for a variable read or assignment and plants its address
// in the element's item; the element's callback, chosen by the kind of
// address, finds the entry at run time:
//
//   kind          data1   data2   entry
//   global        d       -1      d
//   global list   d       l       d + index of descriptor l
//   local         o       -1      count - o
//   local list    o       n       count - o + index of descriptor (list count - n)
//
// As for a list element read or assignment, the list's index moves by its
// auto step after the element was chosen.
#include <cstdint>

#include "core/catalogue.h"
#include "core/exec.h"
#include "core/values.h"

namespace kv {

enum class EntryKind : uint8_t { global, global_list, local, local_list };
constexpr int kEntryKinds = 4;

struct VariableAddress {
    EntryKind kind = EntryKind::global;
    int32_t data1 = 0;
    int32_t data2 = -1;
};

// The compiler's services for such elements (filled by the compiler; the
// elements' compile functions call them).
struct VariableElementLink {
    // The address of the variable of type `type` that PROGRAM item `index`
    // stands for: a reference to a property item declared under such a
    // variable. `assignment`: the element is a command (no pending counts of
    // a call's frame apply). False for any other item.
    bool (*address_of)(int32_t index, ResultType type, bool assignment,
                       VariableAddress& out) = nullptr;
    // Compiles the first child of PROGRAM item `index` as `type`.
    bool (*compile_first_child)(int32_t index, ResultType type) = nullptr;
};

inline VariableElementLink g_variable_element_link;
inline VariableElementLink& variable_element_link() {
    return g_variable_element_link;
}

// --- at run time ----------------------------------------------------------------------

// The entry of the item's variable in a table of `count` entries; `list` is
// the descriptor to step afterwards, or -1.
template <EntryKind K>
inline int32_t variable_entry(const ExecItem& item, int32_t count, int32_t& list) {
    list = -1;
    if constexpr (K == EntryKind::global) {
        return item.data1;
    } else if constexpr (K == EntryKind::global_list) {
        list = item.data2;
        return item.data1 + list_table()[list].index;
    } else if constexpr (K == EntryKind::local) {
        return count - item.data1;
    } else {
        list = list_table().count() - item.data2;
        return count - item.data1 + list_table()[list].index;
    }
}

}  // namespace kv
