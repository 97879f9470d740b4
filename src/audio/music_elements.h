#pragma once
// The music as the subsystem table (core/subsystem.h) names it.
#include <cstdint>

namespace kv {

// Registers the compile forms of the music elements: music files and the
// player's commands and queries.
void register_music_elements();
// The tick's music poll.
void music_tick();
// Shutdown: the music stopped, its temporary file deleted.
void stop_music();
// The sequencer's completion notice, as the message loop delivers it.
void music_done(uint32_t device);

}  // namespace kv
