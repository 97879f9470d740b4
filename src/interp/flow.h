#pragma once
// The structured commands: if, while, repeat, break, exit, case and wait,
// and the loop service that keeps the program responsive while it loops.
#include <cstdint>

#include "core/element_form.h"
#include "window/message_loop.h"

namespace kv {

void op_if();
void op_while();
void op_repeat();
void op_break();
void op_exit();
void op_wait();       // with a number operand: seconds
void op_wait_tick();  // without: one tick

bool compile_case(int32_t index, const ElementForm& form);
// `if`, `while` and `repeat`, with their named parameters in form.params (the
// condition or count first, then the branches): a condition that compares
// two plain numbers is fused into the structure's item, and a branch of one
// command needs no single item.
bool compile_if(int32_t index, const ElementForm& form);
bool compile_while(int32_t index, const ElementForm& form);
bool compile_repeat(int32_t index, const ElementForm& form);

// What a loop has seen of the display's redraw countdown.
struct LoopWatch {
    int32_t countdown;  // the value seen last
    int32_t changes = 0;
};
LoopWatch start_loop_watch();
// After every round of a loop: counts the round as work done, every 50
// rounds lets waiting messages (a timer tick) through and, when the redraw
// countdown changed again since the loop began, redraws the graphic area (so
// a busy loop still shows what it draws, once per tick). The countdown is
// inline (a loop round costs one decrement); the 50th round calls the rest.
void loop_service_round(LoopWatch& watch);
inline void loop_service(LoopWatch& watch) {
    if (--loop_message_countdown() > 0) return;
    loop_service_round(watch);
}

}  // namespace kv
