#include "audio/music_and_cd.h"

#include "audio/cd_elements.h"
#include "audio/music_elements.h"

namespace kv {

// The music first, then the CD, in each.
void register_music_and_cd_elements() {
    register_music_elements();
    register_cd_elements();
}

void music_and_cd_tick() {
    music_tick();
    cd_tick();
}

void stop_music_and_cd() {
    stop_music();
    stop_cd();
}

}  // namespace kv
