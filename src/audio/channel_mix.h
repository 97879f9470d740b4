#pragma once
// The channel mix: one playing sound of the engine's 32 channels added into
// a block of 16-bit stereo output frames. There are eight variants: 8 or 16
// bits, mono or stereo, plain (natural speed, forwards or backwards) or
// interpolating; mix_channel() picks the one for the channel. Mixing is done
// in double precision with one rounding per side and sample; sums are clamped
// to -32767 ... 32767.
#include <cstdint>

#include "audio/audio_media.h"

namespace kv {

struct MixChannel {
    int32_t length = 0;  // 0: free; above 0: playing
    const uint8_t* data = nullptr;
    double gain_left = 0;
    double gain_right = 0;
    double position = 0;  // bytes from the start of the data
    double step = 0;      // bytes per output frame; negative plays backwards
    double offset = 0;    // the left side reads at position - offset, the right at + offset
    int32_t loops = 0;    // plays still to do, the current one included
    Sound sound;          // the playing value; its record is the channel's key
    uint8_t layout = 0;   // bits 16 (1) and stereo (2) of the sound
};

// Mixes one channel into `out` (stereo frames) from frame 0, for at most
// `frames` frames; returns the frames written and leaves the channel's
// position after the last frame read.
int32_t mix_channel(MixChannel& ch, int16_t* out, int32_t frames);

}  // namespace kv
