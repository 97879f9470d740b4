/*
 * Builds the execution array and runs the structural items in it. Compilation appends items at the
 * end and may cut back to an earlier count; run_program then sets the pointer to the start item,
 * and each callback moves it on by running or skipping what follows.
 */
#include "core/exec.h"

#include <cstddef>
#include <cstring>

#include "process/memory.h"

namespace kv {

int32_t append(Callback fn, int32_t data1, int32_t data2) {
    RunState& r = g_run;
    if (r.count == r.capacity) {
        // Growing may move the array, so references from exec_item do not outlast an append;
        // indexes do.
        r.capacity += kExecGrowth;
        r.items = static_cast<ExecItem*>(
            memory::resize(r.items, sizeof(ExecItem) * static_cast<size_t>(r.capacity)));
    }
    ExecItem& item = r.items[r.count];
    item.fn = fn;
    item.data1 = data1;
    item.data2 = data2;
    item.skip = 0;
    return r.count++;
}

int32_t append_number(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // For 1.0 the bits are 0x3FF0000000000000, so data1 is 0 and data2 is 0x3FF00000.
    return append(op_number_constant, static_cast<int32_t>(bits & 0xffffffffu),
                  static_cast<int32_t>(bits >> 32));
}

void truncate_exec(int32_t count) {
    if (count >= 0 && count < g_run.count) g_run.count = count;
}

void reset_exec() {
    memory::free(g_run.items);
    g_run = RunState{};
}

void op_sequence() {
    // The count is read before any member moves the pointer. With data1 = 2, n runs 2, 1, 0: three
    // members.
    for (int32_t n = self().data1; n >= 0; --n) {
        if (g_run.interrupts) {
            skip_operand();
            return;
        }
        run_command();
    }
}

void op_sequence_pure() {
    if (g_run.interrupts) {
        skip_operand();
        return;
    }
    for (int32_t n = self().data1; n >= 0; --n)
        run_command();
}

void op_single() {
    if (g_run.interrupts) {
        skip_operand();
        return;
    }
    run_command();
}

void op_nothing() {}

// data1 and data2 lie side by side: on a little-endian machine they are the
// double's low and high halves, loaded in one go.
static_assert(offsetof(ExecItem, data2) == offsetof(ExecItem, data1) + 4);

double op_number_constant_real() {
    double value;
    std::memcpy(&value, &self().data1, sizeof value);
    return value;
}

long double op_number_constant() {
    return op_number_constant_real();
}

void run_program() {
    RunState& r = g_run;
    if (r.count <= 0 || r.start_index < 0 || r.start_index >= r.count) return;
    r.pc = r.items + r.start_index;
    run_command();
}

}  // namespace kv
