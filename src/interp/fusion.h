#pragma once
// Fused items: the common small shapes of number code compiled into one item
// that does the whole job without running its operands' items.
//
// A plain operand is a number operand of exactly one item whose value can be
// read from the item itself: a number constant, or a read of a global or
// local number variable or list element (which moves its list's index as
// the read would; two plain operands are always read left to right). A two-operand operator (+ - * /) or
// comparison (= <> >= <= > <) on two plain operands becomes one item that
// reads them directly; an assignment of such an operation (or of a plain
// operand) to a number variable, and an `if` or `while` whose condition is
// such a comparison, likewise. An assignment of an operator of two operands
// of any kind runs the operands itself. The operands' items stay in the array behind
// the fused item (so skips, and the layout the compiler reasons about, stay
// as they were); the fused item steps over them.
//
// A two-operand operator or comparison whose operands are not both plain but
// both have a real form (core/exec.h: reads, constants, calls, operators)
// runs them in that form, and is itself an operator with a real form; so
// is a fused operator of plain operands.
//
// Fusion never changes a result: the fused items use the steps of the
// elements (core/number_steps.h) and round to a double at the same points;
// on operands that are doubles they take the steps' double forms, which
// give the same double as the extended step (in double precision only
// where that is exact).
#include <cstdint>
#include <cstring>
#include <optional>

#include "core/catalogue.h"
#include "core/exec.h"
#include "core/values.h"
#include "interp/variables.h"

namespace kv {

enum class Plain : uint8_t { constant, global, local, global_list, local_list };

// The kind of a plain number operand, or none.
std::optional<Plain> plain_number(const ExecItem& item);

// The value of a plain operand; a list element moves its list's index by the
// auto step, as its read item does.
template <Plain K>
inline double plain_value(const ExecItem& item) {
    if constexpr (K == Plain::constant) {
        double value;
        std::memcpy(&value, &item.data1, sizeof value);
        return value;
    } else if constexpr (K == Plain::global) {
        return number_table()[item.data1];
    } else if constexpr (K == Plain::local) {
        return number_table().from_end(item.data1);
    } else {
        constexpr Address a = K == Plain::global_list ? Address::global_list : Address::local_list;
        const Where w = locate<NumberType, a>(item);
        const double value = number_table()[w.entry];
        apply_auto_step(w.list);
        return value;
    }
}

// The fused callback of two-operand element `function_id` (an operator or a
// number comparison) whose operands start at header + 1 and `second` (the
// last items appended), or none: one item reading both when each is one
// plain item; else, when both have a real form, the operator or comparison
// that runs them in it (their real forms planted).
Callback fused_pair(int32_t function_id, int32_t header, int32_t second);

// Plants the real form (core/exec.h) of the number item at `index` when it
// has one; the item's consumer must then run it with run_real().
bool plant_real_form(int32_t index);

// A number variable write at `write` (address `address`) whose value operand
// follows it, an item of element `value_id`: the fused assignment, or none.
Callback fused_number_write(Address address, int32_t write, int32_t value_id);

// A write of a list's index (`at = ...`, local when the list is a local
// one) at `write` whose value follows it: the fused write of a plain operand
// or a fused operation of two plain operands, or none.
Callback fused_index_write(bool local, int32_t write);

// The callbacks that run a fused comparison at `condition` (the last items
// appended) as the condition of an `if` or a `while`; none when the
// condition is not one.
Callback fused_if(int32_t condition);
Callback fused_while(int32_t condition);

}  // namespace kv
