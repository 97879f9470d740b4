#pragma once
// Items that never set the interrupt flags (core/exec.h): no break or exit,
// no call, no loop, no wait, nothing that runs the message loop. A sequence
// whose items are all of these tests the flags once, before its first
// member, instead of before each: no member can set them, so the tests
// would all give the same answer.
#include "core/exec.h"

namespace kv {

// Notes a callback as one that never sets the flags (its operands are
// judged by their own items).
void mark_interrupt_free(Callback fn);
// Whether every item in [from, to) never sets the flags.
bool interrupt_free(int32_t from, int32_t to);
// Forgets what was noted (the compiler starts each program afresh, but the
// callbacks stay the same, so this is for tests).
void clear_interrupt_free();

}  // namespace kv
