#include "window/message_loop.h"

#include "core/exec.h"
#include "core/timer_tick.h"
#include "platform/host.h"

namespace kv {

void run_message_loop(bool waiting) {
    if (waiting) {
        timer_tick();
        wait_redraw();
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
        }
        // Input messages arrive with the window and its input handler.
    }
}

}  // namespace kv
