#include "audio/channel_mix.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>

namespace kv {

namespace {

// Rounds to the nearest integer, ties to even: the processor's conversion in
// its default rounding mode, one instruction on x86-64 (the library's
// nearbyint is a call there).
inline int64_t round_even(double x) {
#if defined(__SSE2__)
    return _mm_cvtsd_si64(_mm_set_sd(x));
#else
    return static_cast<int64_t>(std::nearbyint(x));
#endif
}

inline double floor_of(double x) {
    const double t = static_cast<double>(static_cast<int64_t>(x));
    return t > x ? t - 1 : t;
}

// Read positions are rounded to the nearest byte (ties to even) and taken as
// unsigned 32-bit indexes, so that a position before the start lies beyond
// the end.
inline uint64_t byte_at(double p) {
    return static_cast<uint32_t>(round_even(p));
}

template <bool kWide>
inline int32_t sample_int(const uint8_t* data, uint64_t index) {
    if constexpr (kWide) {
#if defined(__x86_64__)
        int16_t v;  // little-endian, like the data
        std::memcpy(&v, data + index, 2);
        return v;
#else
        return static_cast<int16_t>(data[index] | data[index + 1] << 8);
#endif
    }
    return (data[index] - 128) * 256;
}

template <bool kWide>
inline double sample_value(const uint8_t* data, uint64_t index) {
    return sample_int<kWide>(data, index);
}

#if defined(__SSE2__)
// Two samples as the lanes of a double pair (low lane: `low`).
template <bool kWide>
inline __m128d sample_pair(const uint8_t* data, uint64_t low, uint64_t high) {
    const __m128i ints = _mm_unpacklo_epi32(_mm_cvtsi32_si128(sample_int<kWide>(data, low)),
                                            _mm_cvtsi32_si128(sample_int<kWide>(data, high)));
    return _mm_cvtepi32_pd(ints);
}
#endif

inline void add_clamped(int16_t& out, double value, double gain) {
    // Beyond +-65534 every sum saturates alike; the limit keeps the rounding exact.
    const double scaled = std::clamp(value * gain, -65534.0, 65534.0);
    const int32_t sum = out + static_cast<int32_t>(round_even(scaled));
    out = static_cast<int16_t>(std::clamp(sum, -32767, 32767));
}

#if defined(__SSE2__)
// Adds a frame's two values, times their gains, to an output frame: the same
// limit, rounding and clamp as add_clamped, both sides at once.
inline void add_pair(int16_t* out, __m128d values, __m128d gains, __m128d low, __m128d high,
                     __m128i floor16) {
    const __m128d scaled = _mm_min_pd(_mm_max_pd(_mm_mul_pd(values, gains), low), high);
    int32_t pair;
    std::memcpy(&pair, out, 4);
    const __m128i before = _mm_cvtsi32_si128(pair);
    const __m128i widened = _mm_srai_epi32(_mm_unpacklo_epi16(before, before), 16);
    const __m128i sum = _mm_add_epi32(widened, _mm_cvtpd_epi32(scaled));
    pair = _mm_cvtsi128_si32(_mm_max_epi16(_mm_packs_epi32(sum, sum), floor16));
    std::memcpy(out, &pair, 4);
}
#endif

template <bool kWide, bool kStereo, bool kInterpolate>
struct Variant {
    static constexpr uint64_t kSampleBytes = kWide ? 2 : 1;
    static constexpr int64_t kFrameBytes = kSampleBytes * (kStereo ? 2 : 1);

    // The value of one side read at position p; false when its sample does
    // not lie wholly inside the data (checked unless kInside).
    template <bool kInside>
    static bool side(const uint8_t* data, uint64_t length, double p, int side, double& value) {
        const uint64_t side_offset = kStereo ? side * kSampleBytes : 0;
        if constexpr (!kInterpolate) {
            uint64_t index = byte_at(p);
            if constexpr (kStereo) {
                index &= ~static_cast<uint64_t>(kFrameBytes - 1);
                index += side_offset;
            } else if constexpr (kWide) {
                index &= ~uint64_t{1};
            }
            if (!kInside && index + kSampleBytes > length) return false;
            value = sample_value<kWide>(data, index);
        } else {
            const double q = p / kFrameBytes;
            const double k = floor_of(q);
            const double fraction = q - k;
            const auto frame = static_cast<int64_t>(k);
            const uint64_t index =
                static_cast<uint32_t>(frame * kFrameBytes + static_cast<int64_t>(side_offset));
            if (!kInside && index + kSampleBytes > length) return false;
            value = sample_value<kWide>(data, index);
            const uint64_t next = static_cast<uint32_t>((frame + 1) * kFrameBytes +
                                                        static_cast<int64_t>(side_offset));
            if (kInside || next + kSampleBytes <= length)
                value += fraction * (sample_value<kWide>(data, next) - value);
        }
        return true;
    }

    // Frames from now on whose reads (and, interpolating, the next frame's)
    // all lie inside the data with a frame to spare, so that they need no checks.
    static int32_t inside_run(double position, double offset, double step, uint64_t length,
                              int32_t frames) {
        const double low = kFrameBytes;                                     // a frame to spare
        const double high = static_cast<double>(length) - 3 * kFrameBytes;  // and the next
        const double spread = std::fabs(offset);
        const double first_low = position - spread, first_high = position + spread;
        if (first_low < low || first_high > high) return 0;
        if (step == 0) return frames;
        const double room = step > 0 ? (high - first_high) / step : (first_low - low) / -step;
        return static_cast<int32_t>(std::min<double>(frames, floor_of(room) + 1));
    }

    template <bool kInside>
    static int64_t index_of(int64_t frame, int side) {
        return frame * kFrameBytes + (kStereo ? side * static_cast<int64_t>(kSampleBytes) : 0);
    }

    // Frames whose reads all lie inside the data: both sides at once, with no
    // checks. The same operations as side() and add_clamped(), so the same
    // results to the bit.
    static void mix_inside(const uint8_t* data, double& position, double offset, double step,
                           double gain_left, double gain_right, int16_t* out, int32_t frames) {
#if defined(__SSE2__)
        const __m128d sides = _mm_set_pd(offset, -offset);  // low lane: left
        const __m128d gains = _mm_set_pd(gain_right, gain_left);
        const __m128d low = _mm_set1_pd(-65534.0), high = _mm_set1_pd(65534.0);
        const __m128i floor16 = _mm_set1_epi16(-32767);
        double pos = position;
        if constexpr (!kInterpolate) {
            // At natural speed the reads move by exactly one frame per frame, so
            // after the first rounding the indexes just step, as long as neither
            // side sits near a tie (where the sums' last bits could tip the
            // rounding). The position still adds up frame by frame, as it must.
            auto far_from_tie = [](double p) { return std::fabs(p - floor_of(p) - 0.5) > 0.01; };
            if (frames > 0 && far_from_tie(pos - offset) && far_from_tie(pos + offset)) {
                int64_t left = round_even(pos - offset), right = round_even(pos + offset);
                if constexpr (kStereo) {
                    left &= ~(kFrameBytes - 1);
                    right = (right & ~(kFrameBytes - 1)) + static_cast<int64_t>(kSampleBytes);
                } else if constexpr (kWide) {
                    left &= ~int64_t{1};
                    right &= ~int64_t{1};
                }
                const int64_t move = step > 0 ? kFrameBytes : -kFrameBytes;
                for (int32_t f = 0; f < frames; ++f) {
                    const __m128d v = sample_pair<kWide>(data, static_cast<uint64_t>(left),
                                                         static_cast<uint64_t>(right));
                    add_pair(out + 2 * f, v, gains, low, high, floor16);
                    left += move;
                    right += move;
                    pos += step;
                }
                position = pos;
                return;
            }
        }
        for (int32_t f = 0; f < frames; ++f) {
            const __m128d p = _mm_add_pd(_mm_set1_pd(pos), sides);
            __m128d v;
            if constexpr (!kInterpolate) {
                const __m128i rounded = _mm_cvtpd_epi32(p);
                int64_t left = _mm_cvtsi128_si32(rounded);
                int64_t right = _mm_cvtsi128_si32(_mm_shuffle_epi32(rounded, 1));
                if constexpr (kStereo) {
                    left = (left & ~(kFrameBytes - 1));
                    right = (right & ~(kFrameBytes - 1)) + static_cast<int64_t>(kSampleBytes);
                } else if constexpr (kWide) {
                    left &= ~int64_t{1};
                    right &= ~int64_t{1};
                }
                v = sample_pair<kWide>(data, static_cast<uint64_t>(left),
                                       static_cast<uint64_t>(right));
            } else {
                const __m128d q = _mm_mul_pd(p, _mm_set1_pd(1.0 / kFrameBytes));
                const __m128i k = _mm_cvttpd_epi32(q);  // q > 0: truncation is the floor
                const __m128d fraction = _mm_sub_pd(q, _mm_cvtepi32_pd(k));
                const auto left = static_cast<uint64_t>(index_of<true>(_mm_cvtsi128_si32(k), 0));
                const auto right = static_cast<uint64_t>(
                    index_of<true>(_mm_cvtsi128_si32(_mm_shuffle_epi32(k, 1)), 1));
                const __m128d v0 = sample_pair<kWide>(data, left, right);
                const __m128d v1 =
                    sample_pair<kWide>(data, left + kFrameBytes, right + kFrameBytes);
                v = _mm_add_pd(v0, _mm_mul_pd(fraction, _mm_sub_pd(v1, v0)));
            }
            add_pair(out + 2 * f, v, gains, low, high, floor16);
            pos += step;
        }
        position = pos;
#else
        for (int32_t f = 0; f < frames; ++f) {
            double left, right;
            side<true>(data, 0, position - offset, 0, left);
            side<true>(data, 0, position + offset, 1, right);
            add_clamped(out[2 * f], left, gain_left);
            add_clamped(out[2 * f + 1], right, gain_right);
            position += step;
        }
#endif
    }

    static int32_t mix(MixChannel& ch, int16_t* out, int32_t frames) {
        const uint8_t* data = ch.data;
        const auto length = static_cast<uint64_t>(ch.length);
        if (kWide && !kStereo && length <= 1) return 0;
        double position = ch.position;
        const double offset = ch.offset, step = ch.step;
        const double gain_left = ch.gain_left, gain_right = ch.gain_right;
        int32_t written = inside_run(position, offset, step, length, frames);
        mix_inside(data, position, offset, step, gain_left, gain_right, out, written);
        for (; written < frames; ++written) {
            double value;
            bool any = false;
            if (side<false>(data, length, position - offset, 0, value)) {
                add_clamped(out[2 * written], value, gain_left);
                any = true;
            }
            if (side<false>(data, length, position + offset, 1, value)) {
                add_clamped(out[2 * written + 1], value, gain_right);
                any = true;
            }
            if (!any) break;
            position += step;
        }
        ch.position = position;
        return written;
    }
};

template <bool kWide, bool kStereo, bool kInterpolate>
int32_t mix_variant(MixChannel& ch, int16_t* out, int32_t frames) {
    return Variant<kWide, kStereo, kInterpolate>::mix(ch, out, frames);
}

using MixFn = int32_t (*)(MixChannel&, int16_t*, int32_t);

constexpr MixFn kVariants[8] = {
    mix_variant<false, false, false>, mix_variant<true, false, false>,
    mix_variant<false, true, false>,  mix_variant<true, true, false>,
    mix_variant<false, false, true>,  mix_variant<true, false, true>,
    mix_variant<false, true, true>,   mix_variant<true, true, true>,
};

}  // namespace

int32_t mix_channel(MixChannel& ch, int16_t* out, int32_t frames) {
    const int32_t align = (ch.layout & 1 ? 2 : 1) * (ch.layout & 2 ? 2 : 1);
    const bool plain = ch.step == align || ch.step == -align;
    return kVariants[(plain ? 0 : 4) + (ch.layout & 3)](ch, out, frames);
}

}  // namespace kv
