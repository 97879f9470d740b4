#pragma once
// The sounds as the subsystem table (core/subsystem.h) names them.
namespace kv {

// Registers the compile forms of the sound elements: the sound values and
// their conversions, sound files, and playback.
void register_sound_elements();
// The tick's refill step: the playback buffers polled and refilled.
void refill_sound();
// Shutdown: every sound stopped and the wave device closed.
void stop_sound();

}  // namespace kv
