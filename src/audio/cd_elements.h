#pragma once
// The CD elements, registered with the music's as the "music and CD" record
// of the subsystem table (audio/music_and_cd.h).
namespace kv {

// Registers the compile forms of the CD player's commands and queries.
void register_cd_elements();
// The tick's CD poll: the cache's counters, the idle close, the positions of
// a playing disc.
void cd_tick();
// Shutdown: the drive closed.
void stop_cd();

}  // namespace kv
