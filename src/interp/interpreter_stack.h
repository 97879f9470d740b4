#pragma once
// The interpreter's own stack. Execution items call each other: every level
// of an expression or structure is one native call, and every user function
// call adds the body's levels again. With at most kMaxCompileDepth levels in
// a body and kCallDepthBudget nested calls, the deepest possible program needs
// far more than the usual 8 MB stack, so the program runs on a stack mapped
// for that worst case. The pages cost nothing until they are touched and are
// given back after the run.
//
// A second line of defence: a call finds out whether at least one whole body
// still fits below it (kBodyReserve); when it does not, the call counts as
// beyond the depth budget, as a 201st nested call does, and its body is not
// run. With the stack sized as below this happens only if an operation needs
// far more stack than any measured one.
#include <cstddef>
#include <cstdint>

namespace kv {

// Bytes of native stack that one nesting level and one user function call
// may use at most; tests/tools/interpreter_stack_test.cpp measures every
// kind of level against these. Builds without optimisation and with the
// sanitizers have much larger frames.
#if defined(KOVRA_SANITIZE) || defined(__SANITIZE_ADDRESS__)
inline constexpr size_t kStackPerLevel = 384;
inline constexpr size_t kStackPerCall = 2048;
#elif defined(__OPTIMIZE__)
inline constexpr size_t kStackPerLevel = 128;
inline constexpr size_t kStackPerCall = 1024;
#else
inline constexpr size_t kStackPerLevel = 320;
inline constexpr size_t kStackPerCall = 2048;
#endif

// Room for one body nested as deep as the compiler allows, four times over.
size_t body_reserve_bytes();
// The whole stack: every call of the budget with a body of the deepest kind,
// plus the reserve.
size_t interpreter_stack_bytes();

// Runs `fn` on the interpreter's stack (on the current one when it cannot be
// mapped, with the call guard set from the current stack's limit).
void run_on_interpreter_stack(void (*fn)());

// The lowest address a call may start a body at; 0 when no guard is set.
inline uintptr_t g_stack_floor = 0;
// True when a call made here leaves room for the deepest body below it.
inline bool stack_has_room() {
    // The stack pointer itself: asking for the frame's address would make
    // every caller (each call item) set up a frame pointer.
    uintptr_t sp;
    asm("mov %%rsp, %0" : "=r"(sp));
    return sp > g_stack_floor;
}

// The most stack the last run on the interpreter's stack used, in bytes
// (counted in pages touched); 0 when the program ran on another stack.
size_t interpreter_stack_peak();

}  // namespace kv
