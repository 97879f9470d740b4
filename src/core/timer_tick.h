#pragma once
// The timer tick: one fixed-order table of steps, run on every tick of the
// main timer. Each subsystem fills its step when it registers its elements;
// a step nobody filled does nothing. The order is the runtime's contract
// (a program sees the mouse flag reset before sprites move, files closed
// before the redraw), so it lives here once and not with the subsystems.
#include <cstdint>

namespace kv {

enum class TickStep : uint8_t {
    mouse_reset,    // window input: the "mouse moved" flag of this tick
    joystick,       // devices: joystick state
    sound_refill,   // audio: the playback buffers
    music_and_cd,   // audio: music and CD position polls
    file_idle,      // library: idle files are closed after 10 ticks
    network,        // devices: the countdowns of network sessions
    sprite_motion,  // graphics: sprites move (not while paused)
    redraw,         // graphics: the redraw countdown (not while paused)
    count,
};

using TickFunction = void (*)();

// Fills one step; null empties it again.
void set_tick_step(TickStep step, TickFunction function);

// Runs every filled step in the table's order; while the program is paused
// the sprite motion and the redraw are skipped.
void timer_tick();

// The redraw of the graphic area that every wait runs after its tick, and
// that `wait 0` runs (graphics fills it; empty until then).
void set_wait_redraw(TickFunction function);
void wait_redraw();

// The Pause key holds the program: sprites stop, the display is not redrawn
// and waits last until the pause ends. Window input sets it.
bool program_paused();
void set_program_paused(bool paused);

}  // namespace kv
