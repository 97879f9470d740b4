#pragma once
// The items that read and write variables and list elements of every value
// type, and the push and pop items with which calls build their frames.
// Each finds its entry by its kind of address (core/variable_address.h); a
// write chooses its element before it evaluates the value.
#include <cstdint>

#include "core/exec.h"
#include "core/values.h"
#include "core/variable_address.h"
#include "interp/value_types.h"

namespace kv {

Callback variable_read(ResultType type, Address address);

// Where a variable item's value lies: its entry in the type's table, and the
// list descriptor to step after the access (-1 outside lists).
struct Where {
    int32_t entry;
    int32_t list;
};

template <class T, Address A>
inline Where locate(const ExecItem& item) {
    Where w;
    w.entry = variable_entry<A>(item, T::table().count(), w.list);
    return w;
}

Callback variable_write(ResultType type, Address address);
// A number write whose value's head item was planted in its real form.
Callback number_write_real_form(Address address);
// A logic write whose value (the item behind `write`, the last appended) is
// `true` or `false`: the write of that constant, which runs no operand; or none.
Callback logic_constant_write(Address address, int32_t write);
// The real form (core/exec.h) of a number read item's callback, or null.
RealFn number_read_real_form(NumberFn read);

// Frame items: push `data2` copies of entry `data1` (the empty value when it
// is outside the table); push the value of the next operand; pop `data1`
// entries.
Callback frame_push_copies(ResultType type);
Callback frame_push_argument(ResultType type);
Callback frame_pop(ResultType type);
void op_push_list();  // appends a copy of descriptor data1
void op_pop_lists();  // removes data1 descriptors
// A frame: its members run whatever the interrupt flags say, so that a frame
// is always pushed and released whole.
void op_frame();

// Appends the texts of the data2 operands that follow (all evaluated first)
// to the text variable at data1 (a global's entry, or a local's offset).
Callback text_append(Address address);
// `v = text_add x ... v`: puts the operands (data2 of them) in front of v in place.
Callback text_prepend(Address address);

}  // namespace kv
