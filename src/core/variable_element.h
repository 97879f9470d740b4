#pragma once
// Elements that stand for a variable. A property item declared under a
// variable (a sprite's `sprite_x`, `sprite_vis` ...) refers to that variable
// or list element wherever the program names it. The compiler finds the entry
// the way it does for a variable read or assignment and plants its address
// in the element's item; the element's callback, chosen by the kind of
// address (core/variable_address.h), finds the entry at run time with
// variable_entry, and the list's index moves by its auto step afterwards, as
// for a list element read or assignment.
#include <cstdint>

#include "core/catalogue.h"
#include "core/variable_address.h"

namespace kv {

struct VariableAddress {
    Address kind = Address::global;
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

}  // namespace kv
