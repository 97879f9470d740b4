#pragma once
namespace kv {

// Registers the compile forms of the sound elements: the sound values and
// their conversions, sound files, and playback.
void register_sound_elements();

}  // namespace kv
