#pragma once
// Where a compiled item finds its variable's entry: the four kinds of
// address, with what the item's data words hold and the entry they give in a
// value table of `count` entries.
//
//   kind          data1   data2   entry
//   global        d       -1      d
//   global list   d       l       d + index of descriptor l
//   local         o       -1      count - o
//   local list    o       n       count - o + index of descriptor (list count - n)
//
// A list element access moves the list's index by its auto step afterwards.
// The variable items of the interpreter and the elements that stand for a
// variable (core/variable_element.h) share these.
#include <cstdint>

#include "core/exec.h"
#include "core/values.h"

namespace kv {

enum class Address : uint8_t { global, global_list, local, local_list };
constexpr int kAddressKinds = 4;

// The entry of the item's variable in a table of `count` entries; `list` is
// the descriptor to step afterwards, or -1.
template <Address A>
inline int32_t variable_entry(const ExecItem& item, int32_t count, int32_t& list) {
    list = -1;
    if constexpr (A == Address::global) {
        return item.data1;
    } else if constexpr (A == Address::global_list) {
        list = item.data2;
        return item.data1 + list_table()[list].index;
    } else if constexpr (A == Address::local) {
        return count - item.data1;
    } else {
        list = list_table().count() - item.data2;
        return count - item.data1 + list_table()[list].index;
    }
}

}  // namespace kv
