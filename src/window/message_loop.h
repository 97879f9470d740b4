#pragma once
// The message loop, run from inside the interpreter whenever the program
// waits or loops: it takes the host's messages, runs the timer tick and turns
// the quit message into the end-of-program interrupt.
#include <cstdint>

#include "core/timer_tick.h"

namespace kv {

// Applies the lock states the program set. Waiting: runs one timer tick and
// the redraw, then blocks until the next timer message (or the quit message)
// and handles what is queued behind it. Not waiting: handles the messages
// that are there. Every input message goes through the input handler; what
// it passes on goes to the window procedure (the close box ends the program,
// a new size rescales the area). Then the mouse's tile position is updated.
void run_message_loop(bool waiting);

// The countdown of loop rounds until a loop looks at the queue again; set to
// 50 whenever the loop handles a timer message.
constexpr int32_t kLoopMessageRounds = 50;
inline int32_t g_loop_message_countdown = kLoopMessageRounds;
inline int32_t& loop_message_countdown() {
    return g_loop_message_countdown;
}

}  // namespace kv
