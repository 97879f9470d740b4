// The eight mixing variants of one channel: 8 or 16 bits, mono or stereo,
// plain (natural speed, forwards or backwards) or interpolating. Mixing is
// done in double precision with one rounding per side and sample; sums are
// clamped to -32767 ... 32767.
#include <cmath>
#include <cstring>

#include "audio/sound_engine.h"

namespace kv {

namespace {

// Read positions are rounded to the nearest byte (ties to even) and taken as
// unsigned 32-bit indexes, so that a position before the start lies beyond
// the end.
inline uint32_t byte_at(double p) {
    return static_cast<uint32_t>(static_cast<int64_t>(std::nearbyint(p)));
}

// Both depths come out on the 16-bit scale: an 8-bit sample of 0 gives -32768, 128 gives 0 and 255
// gives 32512.
inline double sample_value(const uint8_t* data, uint64_t index, bool wide) {
    if (wide) return static_cast<int16_t>(data[index] | data[index + 1] << 8);
    return (data[index] - 128) * 256;
}

// Adds to what the block already holds. The clamp applies at each call, so once a sum has clipped,
// the order of mixing matters.
inline void add_clamped(int16_t& out, double value, double gain) {
    double sum = out + std::nearbyint(value * gain);
    if (sum > 32767) sum = 32767;
    if (sum < -32767) sum = -32767;
    out = static_cast<int16_t>(sum);
}

// Moves ch.position on by step bytes per frame and returns the frames mixed; fewer than asked
// means that neither side had data left. The left side reads offset bytes before the position and
// the right side as far after it, so one may be silent while the other plays.
template <bool kWide, bool kStereo, bool kInterpolate>
int32_t mix_variant(MixChannel& ch, int16_t* out, int32_t frames) {
    constexpr uint64_t kSampleBytes = kWide ? 2 : 1;
    constexpr int64_t kFrameBytes = kSampleBytes * (kStereo ? 2 : 1);
    const uint8_t* data = ch.data;
    const auto length = static_cast<uint64_t>(ch.length);
    if (kWide && !kStereo && length <= 1) return 0;
    double position = ch.position;
    const double offset = ch.offset, step = ch.step;
    const double gains[2] = {ch.gain_left, ch.gain_right};
    int32_t written = 0;
    for (; written < frames; ++written) {
        const double at[2] = {position - offset, position + offset};
        bool any = false;
        for (int side = 0; side < 2; ++side) {
            const uint64_t side_offset = kStereo ? side * kSampleBytes : 0;
            double value;
            if constexpr (!kInterpolate) {
                uint64_t index = byte_at(at[side]);
                if constexpr (kStereo) {
                    // Rounds down to a whole frame, whose size is a power of two, then picks the
                    // side: byte 7 of 16-bit stereo becomes 4 for the left and 6 for the right.
                    index &= ~(kFrameBytes - 1);
                    index += side_offset;
                } else if constexpr (kWide) {
                    index &= ~uint64_t{1};
                }
                if (index + kSampleBytes > length) continue;
                value = sample_value(data, index, kWide);
            } else {
                // 16-bit mono at byte 5 is frame 2.5, halfway between the samples at bytes 4 and
                // 6. The last frame has no successor and keeps its own value.
                const double q = at[side] / kFrameBytes;
                const double k = std::floor(q);
                const double fraction = q - k;
                const auto frame = static_cast<int64_t>(k);
                const uint64_t index =
                    static_cast<uint32_t>(frame * kFrameBytes + static_cast<int64_t>(side_offset));
                if (index + kSampleBytes > length) continue;
                value = sample_value(data, index, kWide);
                const uint64_t next = static_cast<uint32_t>((frame + 1) * kFrameBytes +
                                                            static_cast<int64_t>(side_offset));
                if (next + kSampleBytes <= length)
                    value += fraction * (sample_value(data, next, kWide) - value);
            }
            add_clamped(out[2 * written + side], value, gains[side]);
            any = true;
        }
        if (!any) break;
        position += step;
    }
    ch.position = position;
    return written;
}

using MixFn = int32_t (*)(MixChannel&, int16_t*, int32_t);

// The order must match the index built in mix(): 1 for 16 bits, 2 for stereo, 4 for interpolating.
constexpr MixFn kVariants[8] = {
    mix_variant<false, false, false>, mix_variant<true, false, false>,
    mix_variant<false, true, false>,  mix_variant<true, true, false>,
    mix_variant<false, false, true>,  mix_variant<true, false, true>,
    mix_variant<false, true, true>,   mix_variant<true, true, true>,
};

}  // namespace

int32_t SoundEngine::mix(MixChannel& ch, int16_t* out, int32_t frames) {
    const int32_t align = (ch.layout & 1 ? 2 : 1) * (ch.layout & 2 ? 2 : 1);
    // The step is in bytes, so natural speed is one frame either way: 4 or -4 for 16-bit stereo,
    // while 6 interpolates.
    const bool plain = ch.step == align || ch.step == -align;
    return kVariants[(plain ? 0 : 4) + (ch.layout & 3)](ch, out, frames);
}

}  // namespace kv
