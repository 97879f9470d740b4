#pragma once
// The "music and CD" record of the subsystem table (core/subsystem.h): the
// music player and the CD player share one record, one tick step (the
// position polls, after the sound refill) and one place in the shutdown.
namespace kv {

void register_music_and_cd_elements();
// The music's poll, then the CD's.
void music_and_cd_tick();
void stop_music_and_cd();

}  // namespace kv
