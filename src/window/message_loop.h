#pragma once
// The message loop, run from inside the interpreter whenever the program
// waits or loops: it takes the host's messages, runs the timer tick and turns
// the quit message into the end-of-program interrupt.
//
// There is one way to wait: wait_until. `wait`, the waits for a key or a
// character, the figures' waits and the screen capture use it, and so do
// window elements and dialogs: a dialog shows and its result comes back as a
// message through this loop. Nothing runs a toolkit's own modal loop, which
// would stop the timer ticks (sounds would starve, sprites freeze).
#include <cstdint>

#include "core/timer_tick.h"
#include "core/wait.h"

namespace kv {

// Applies the lock states the program set. Waiting: runs one timer tick and
// the redraw, then blocks until the next timer message (or the quit message)
// and handles what is queued behind it. Not waiting: handles the messages
// that are there. Every input message goes through the input handler; what
// it passes on goes to the window procedure (the close box ends the program,
// a new size rescales the area). Then the mouse's tile position is updated.
void run_message_loop(bool waiting);

// Waits until `done` holds, one timer tick of the message loop at a time.
// Before every tick, in this order:
//   1. `done` is asked (once per tick); when it holds the wait ends (met),
//      except that with kHeldByPause, once a tick of the wait has passed, it
//      does not end while the program is paused;
//   2. an interrupt flag is set (break, exit, the end of the program): it ends
//      (interrupted);
//   3. with kEndsInConsoleMode, console mode is on: it ends (console_mode);
//   4. the message loop runs waiting (run_message_loop(true)): one tick.
// The message loop's entry of core/services.h, for the subsystems below it.
WaitEnd wait_until(WaitCondition done, WaitRules rules);
// Waits for n timer ticks, longer while the program is paused.
void wait_ticks(int64_t n);
// While the program is paused: waits until the pause ends (at least a tick).
void hold_while_paused();

// The main timer: started when the run starts, stopped at shutdown, with the
// period start-up chose (process().timer_period_ms).
void start_main_timer();
void stop_main_timer();

// The countdown of loop rounds until a loop looks at the queue again; set to
// 50 whenever the loop handles a timer message.
constexpr int32_t kLoopMessageRounds = 50;
inline int32_t g_loop_message_countdown = kLoopMessageRounds;
inline int32_t& loop_message_countdown() {
    return g_loop_message_countdown;
}

}  // namespace kv
