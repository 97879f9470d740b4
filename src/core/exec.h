#pragma once
// Execution items: the program as threaded code.
//
// The compiler turns the program tree into one flat array of items. An item is
// a callback and its data; there is no instruction decoder and no value stack.
// Running an item means: take the item at the execution pointer, advance the
// pointer by one, call the callback. A callback that needs an operand runs the
// next item, which returns the operand's value directly and leaves the pointer
// behind the operand's own items. So at entry a callback's own item is the one
// just before the pointer (`self()`); it must read its data words before it
// runs any operand, because operands move the pointer.
//
//   field     meaning
//   fn        the operation, in the convention of its result type (below)
//   data1     operation-specific: table index, count, code index, or the low
//             32 bits of a number constant
//   data2     operation-specific: second index or count, or the high 32 bits
//             of a number constant; -1 when the operation has none
//   skip      items from this item to where execution continues when this item
//             is skipped without running it; 0 when the compiler set none
//
// Conventions by result type (callbacks of one type are interchangeable
// wherever an operand of that type is expected):
//   command   void()          does its work
//   number    long double()   x87 extended precision; stored as double
//   real      double()        a number that is a double already (in an SSE
//                             register): the second form of some number
//                             items, planted only where the item's consumer
//                             asks for it (below)
//   logic     uint8_t()       0 = false, 1 = true
//   text and media types      void(Handle&): replace the handle's value
//
// The real form: an item whose number is always a double already (a
// constant, a variable read, an operator's result, a call's result) has a
// second callback that returns that same double in an SSE register. Where
// its consumer would round the operand to a double at once (a frame push, an
// operator's operands of two doubles) the compiler may plant the real form
// and make the consumer run it so, which spares the x87 store and reload;
// the value is the same double either way.
//
// Interrupt flags (run().interrupts): bit 0 the program is ending (never
// cleared), bit 1 `exit` (cleared by the return from a user function), bit 2
// `break` (cleared by the loop it leaves, or the return from a function). A
// sequence tests the flags before each member and leaves at once when any is
// set, so an interrupt unwinds any depth of nesting without exceptions.
#include <cstdint>

namespace kv {

using CommandFn = void (*)();
using NumberFn = long double (*)();
using LogicFn = uint8_t (*)();
using RealFn = double (*)();

// One pointer wide; the result type of the slot is known to the compiler that
// planted it, never checked at run time.
union Callback {
    CommandFn command;
    NumberFn number;
    LogicFn logic;
    RealFn real;
    void (*any)();

    Callback() : any(nullptr) {}
    Callback(CommandFn f) : command(f) {}
    Callback(NumberFn f) : number(f) {}
    Callback(LogicFn f) : logic(f) {}
    Callback(RealFn f) : real(f) {}
    // Text and media callbacks take a handle reference; they are stored through
    // `any` and called back through the same type they were stored with.
    template <class Handle>
    static Callback of(void (*f)(Handle&)) {
        Callback c;
        c.any = reinterpret_cast<void (*)()>(f);
        return c;
    }
};

struct ExecItem {
    Callback fn;
    int32_t data1 = 0;
    int32_t data2 = -1;
    int32_t skip = 0;
};

enum Interrupt : uint32_t {
    kInterruptEnd = 1,    // the program is ending
    kInterruptExit = 2,   // leave the current user function
    kInterruptBreak = 4,  // leave the current loop
};

constexpr int32_t kCallDepthBudget = 200;
constexpr int32_t kExecGrowth = 256;

// The one run state of the interpreter.
struct RunState {
    ExecItem* items = nullptr;  // the execution array
    int32_t count = 0;
    int32_t capacity = 0;
    const ExecItem* pc = nullptr;  // the execution pointer: the item that runs next
    uint32_t interrupts = 0;
    int32_t depth_budget = kCallDepthBudget;
    int32_t start_index = 0;  // where the program starts (the main call)
};

inline RunState g_run;
inline RunState& run() {
    return g_run;
}

// The item whose callback is running (valid before it runs any operand).
inline const ExecItem& self() {
    return g_run.pc[-1];
}

inline void run_command() {
    (g_run.pc++)->fn.command();
}
inline long double run_number() {
    return (g_run.pc++)->fn.number();
}
inline double run_real() {
    return (g_run.pc++)->fn.real();
}
inline uint8_t run_logic() {
    return (g_run.pc++)->fn.logic();
}
template <class Handle>
inline void run_value(Handle& result) {
    reinterpret_cast<void (*)(Handle&)>((g_run.pc++)->fn.any)(result);
}
// Skips the operand at the pointer without running it.
inline void skip_operand() {
    g_run.pc += g_run.pc->skip;
}

// --- compile-time operations on the execution array -----------------------

int32_t append(Callback fn, int32_t data1 = 0, int32_t data2 = -1);
int32_t append_number(double value);  // a number-constant item
inline int32_t exec_count() {
    return g_run.count;
}
void truncate_exec(int32_t count);  // drops the items of an operand that failed
inline void set_skip(int32_t index, int32_t skip) {
    g_run.items[index].skip = skip;
}
inline ExecItem& exec_item(int32_t index) {
    return g_run.items[index];
}
// Frees the array and resets the run state (shutdown, tests).
void reset_exec();

// --- structural callbacks (command convention) ------------------------------

void op_sequence();                // data1 = members - 1; below 0 returns at once
void op_sequence_pure();           // the same, for members that never set the flags:
                                   // they are tested once, before the first
void op_single();                  // one member
void op_nothing();                 // an empty body
long double op_number_constant();  // the double in data1 (low) and data2 (high)
double op_number_constant_real();  // its real form

// Runs the program from the start item; returns when its call returns.
void run_program();

}  // namespace kv
