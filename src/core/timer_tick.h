#pragma once
// The timer tick: one fixed-order table of steps, run on every tick of the
// main timer. Each step belongs to one record of the subsystem table
// (core/subsystem.h), which fills it when the elements are registered; a
// step whose subsystem is still to come does nothing. The order is the
// runtime's contract (a program sees the mouse flag reset before sprites
// move, files closed before the redraw), so it lives here once and not with
// the subsystems.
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

// The Pause key holds the program: sprites stop, the display is not redrawn
// and waits last until the pause ends. Window input sets it.
bool program_paused();
void set_program_paused(bool paused);

}  // namespace kv
