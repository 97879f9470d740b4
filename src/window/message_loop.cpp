#include "window/message_loop.h"

#include "core/exec.h"
#include "core/services.h"
#include "core/timer_tick.h"
#include "platform/host.h"
#include "process/process_state.h"
#include "window/cursor_regions.h"
#include "window/dialog_wait.h"
#include "window/input.h"
#include "window/main_window.h"

namespace kv {

namespace {

// The window procedure's part of a message the input handler passed on.
void dispatch(const Message& m) {
    if (is<CloseMessage>(m)) {
        close_main_window_box();
    } else if (is<MouseMessage>(m)) {
        update_cursor();  // the window asks for the cursor as the mouse moves
    } else if (const auto* done = std::get_if<MusicDoneMessage>(&m)) {
        services().music_done(done->device);
    } else if (const auto* answer = std::get_if<DialogAnswerMessage>(&m)) {
        take_dialog_answer(*answer);
    }
    // Sizes and painting reach the display through its own listener.
}

}  // namespace

void run_message_loop(bool waiting) {
    apply_pending_locks();
    if (waiting) {
        timer_tick();
        services().redraw();
    }
    Message m;
    while (host().messages.next(m, waiting)) {
        if (is<TimerMessage>(m)) {
            if (!waiting) timer_tick();
            loop_message_countdown() = kLoopMessageRounds;
            waiting = false;  // the rest of the queue only while messages are there
        } else if (is<QuitMessage>(m)) {
            run().interrupts |= kInterruptEnd;
            return;
        } else if (!handle_input(m)) {
            dispatch(m);
        }
    }
    update_mouse_after_loop();
}

WaitEnd wait_until(WaitCondition done, WaitRules rules) {
    for (bool ticked = false;; ticked = true) {
        if (done() && !(rules & kHeldByPause && ticked && program_paused())) return WaitEnd::met;
        if (run().interrupts) return WaitEnd::interrupted;
        if (rules & kEndsInConsoleMode && services().console_mode()) return WaitEnd::console_mode;
        run_message_loop(true);
    }
}

void wait_ticks(int64_t n) {
    wait_until(AfterTicks{n}, kHeldByPause);
}

void hold_while_paused() {
    if (program_paused()) wait_ticks(1);
}

void start_main_timer() {
    host().messages.start_timer(process().timer_period_ms);
}

void stop_main_timer() {
    host().messages.stop_timer();
}

}  // namespace kv
