#include "window/message_loop.h"

#include "core/exec.h"
#include "library/file_state.h"
#include "platform/host.h"

namespace kv {

namespace {

// The steps of a tick whose subsystems are not built yet do nothing; each
// subsystem's work replaces its empty step.
void clear_mouse_position_flag() {}  // window: input
void reset_joysticks() {}            // devices: joystick
void refill_sound() {}               // audio: playback
void poll_music_and_cd() {}          // audio: music and CD
void count_down_network() {}         // devices: network sessions
void move_sprites() {}               // graphics: sprites
void count_down_redraw() {}          // graphics: display

// Idle files are closed, and their pending bytes written, after 10 ticks.
void count_down_file_idle() {
    file_state().idle_tick();
}

}  // namespace

bool program_paused() {
    return false;
}  // the Pause key arrives with keyboard input

void timer_tick() {
    clear_mouse_position_flag();
    reset_joysticks();
    refill_sound();
    poll_music_and_cd();
    count_down_file_idle();
    count_down_network();
    if (program_paused()) return;
    move_sprites();
    count_down_redraw();
}

void run_message_loop(bool waiting) {
    Host* host = current_host();
    if (!host || !host->messages) return;
    if (waiting) timer_tick();  // and the redraw, which belongs to the display
    Message m;
    while (host->messages->next(m, waiting)) {
        switch (m.kind) {
            case MessageKind::timer:
                if (!waiting) timer_tick();
                loop_message_countdown() = kLoopMessageRounds;
                waiting = false;  // the rest of the queue only while messages are there
                break;
            case MessageKind::quit:
                run().interrupts |= kInterruptEnd;
                return;
            default:
                break;  // input messages arrive with the window and its input handler
        }
    }
}

}  // namespace kv
