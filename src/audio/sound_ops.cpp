/*
 * Converts, joins, generates and measures sounds held in memory. The conversions begin with
 * ensure_pcm, which may itself replace the record, and quietly leave a sound alone that is still
 * compressed after it. They read the old record through a reference, build a new one and move it
 * into the handle as the last step, so the reference must be taken after ensure_pcm and not used
 * after the move. append chains several of them to bring two sounds to one layout.
 */
#include "audio/sound_ops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "platform/bytes.h"
#include "platform/codecs/sound_codecs.h"
#include "process/memory.h"

namespace kv {

namespace {

// A fresh record of n bytes with the given layout.
Sound fresh(int32_t n, int32_t rate, int32_t channels, int32_t bits) {
    Sound s = new_sound(n);
    s->rate = rate;
    s->channels = channels;
    s->bits = bits;
    return s;
}

bool is_pcm(const Sound& s) {
    return s->format == kWaveFormatPcm;
}

// Sizes that doubling would carry past what a record holds are left alone.
constexpr int32_t kLargestDoubled = INT32_MAX / 2;

}  // namespace

// Gives 0 for a compressed record with 0 bits, so a caller that divides by it must rule that out,
// as change_speed and append do.
int32_t block_align(const SoundRecord& r) {
    return r.bits / 8 * r.channels;
}
int32_t bytes_per_second(const SoundRecord& r) {
    return block_align(r) * r.rate;
}

void sound_new(Sound& s, int32_t n) {
    s = new_sound(n);
}

void sound_resize(Sound& s, int32_t n) {
    n = std::max(n, 0);
    SoundRecord* r = s.make_unique();  // the shared empty record too is copied first
    // A block of 1 byte stands for no bytes, so that data is never null.
    r->data = r->owned =
        static_cast<uint8_t*>(memory::resize(r->owned, static_cast<size_t>(std::max(n, 1))));
    r->size = n;
}

// Leaves s as it is when the header is unusable or the decoder fails, so callers must test is_pcm
// afterwards.
void ensure_pcm(Sound& s) {
    const SoundRecord& r = *s.get();
    if (r.format == kWaveFormatPcm) return;
    if (r.header_size < 16 || r.header_size > r.size) return;
    const std::span<const uint8_t> header(r.data, static_cast<size_t>(r.header_size));
    const std::span<const uint8_t> stream(r.data + r.header_size,
                                          static_cast<size_t>(r.size - r.header_size));
    // The target is 16-bit stereo at 22050 Hz; the codec may keep its own
    // channels and rate. Any channel count but 2 is mono, any depth but 8 is 16.
    PcmFormat target;
    PcmFormat suggested;
    if (suggest_pcm_format(header, suggested)) target = suggested;
    if (target.channels != 2) target.channels = 1;
    if (target.bits != 8) target.bits = 16;
    std::vector<int16_t> samples;
    if (!decode_sound(header, stream, target, samples)) return;
    const auto bytes = static_cast<int32_t>(samples.size() * 2);
    Sound out = fresh(bytes, target.rate, target.channels, 16);
    for (size_t i = 0; i < samples.size(); ++i)
        store_i16(out->owned + 2 * i, samples[i]);
    s = std::move(out);
}

void to_8bit(Sound& s) {
    ensure_pcm(s);
    if (!is_pcm(s) || s->bits != 16) return;
    const SoundRecord& r = *s.get();
    const int32_t n = r.size / 2;
    Sound out = fresh(n, r.rate, r.channels, 8);
    // 32896 is 32768 to shift plus 128 to round: 0 becomes 128, and 32767 gives 65663 / 256 = 256,
    // which the cap brings to 255.
    for (int32_t i = 0; i < n; ++i)
        out->owned[i] =
            static_cast<uint8_t>(std::min((load_i16(r.data + 2 * i) + 32896) / 256, 255));
    s = std::move(out);
}

void to_16bit(Sound& s) {
    ensure_pcm(s);
    if (!is_pcm(s) || s->bits != 8 || s->size > kLargestDoubled) return;
    const SoundRecord& r = *s.get();
    Sound out = fresh(r.size * 2, r.rate, r.channels, 16);
    // to_8bit undoes this exactly: 255 becomes 32512, and (32512 + 32896) / 256 is 255 again.
    for (int32_t i = 0; i < r.size; ++i)
        store_i16(out->owned + 2 * i, (r.data[i] - 128) * 256);
    s = std::move(out);
}

void to_stereo(Sound& s) {
    ensure_pcm(s);
    if (!is_pcm(s) || s->channels != 1 || s->size > kLargestDoubled) return;
    const SoundRecord& r = *s.get();
    Sound out = fresh(r.size * 2, r.rate, 2, r.bits);
    uint8_t* to = out->owned;
    if (r.bits == 16) {
        std::memset(to, 0, static_cast<size_t>(out->size));  // the odd byte's place
        for (int32_t i = 0; i + 1 < r.size; i += 2) {
            std::memcpy(to + 2 * i, r.data + i, 2);
            std::memcpy(to + 2 * i + 2, r.data + i, 2);
        }
    } else {
        for (int32_t i = 0; i < r.size; ++i)
            to[2 * i] = to[2 * i + 1] = r.data[i];
    }
    s = std::move(out);
}

void to_mono(Sound& s) {
    ensure_pcm(s);
    if (!is_pcm(s) || s->channels != 2) return;
    const SoundRecord& r = *s.get();
    const int32_t n = r.size / 2;
    Sound out = fresh(n, r.rate, 1, r.bits);
    uint8_t* to = out->owned;
    // The 16-bit loop writes whole samples only: with 7 bytes, n is 3 and the third byte keeps
    // this 0.
    std::memset(to, 0, static_cast<size_t>(n));
    if (r.bits == 16) {
        for (int32_t i = 0; 4 * i + 3 < r.size; ++i)
            store_i16(to + 2 * i, (load_i16(r.data + 4 * i) + load_i16(r.data + 4 * i + 2)) / 2);
    } else {
        // Halves round down at even and up at odd positions.
        for (int32_t i = 0; i < n; ++i)
            to[i] = static_cast<uint8_t>((r.data[2 * i] + r.data[2 * i + 1] + (i % 2)) / 2);
    }
    s = std::move(out);
}

// Keeps the rate and changes the number of frames by linear interpolation, so the pitch moves with
// the speed; a factor of 2 halves the length. Zero and negative factors end up as 0.01.
void change_speed(Sound& s, double factor) {
    ensure_pcm(s);
    if (!is_pcm(s) || factor == 1 || std::isnan(factor)) return;
    const SoundRecord& r = *s.get();
    const int32_t align = block_align(r);
    if ((r.bits != 8 && r.bits != 16) || align < 1 || r.size < 1) return;
    const double x = std::clamp(factor, 0.01, 100.0);
    const int64_t frames = r.size / align;
    if (frames < 1) return;
    double length = std::nearbyint(r.size / x);
    length = std::min(length, static_cast<double>(INT32_MAX));
    auto bytes = static_cast<int32_t>(length);
    bytes -= bytes % align;
    Sound out = fresh(bytes, r.rate, r.channels, r.bits);
    const int32_t out_frames = bytes / align;
    const int32_t sample_bytes = r.bits / 8;
    for (int32_t i = 0; i < out_frames; ++i) {
        const double t = x * i;
        // Rounding the length can put t beyond the last frame. Then k and k1 are both that frame,
        // their difference is 0, and a fraction of 1 or more does no harm.
        const int64_t k = std::min(static_cast<int64_t>(std::floor(t)), frames - 1);
        const int64_t k1 = k + 1 < frames ? k + 1 : frames - 1;
        const double fraction = t - static_cast<double>(k);
        for (int32_t c = 0; c < r.channels; ++c) {
            const uint8_t* a = r.data + k * align + c * sample_bytes;
            const uint8_t* b = r.data + k1 * align + c * sample_bytes;
            uint8_t* to = out->owned + static_cast<int64_t>(i) * align + c * sample_bytes;
            if (sample_bytes == 2) {
                const int32_t va = load_i16(a), vb = load_i16(b);
                store_i16(to, va + static_cast<int32_t>(std::nearbyint((vb - va) * fraction)));
            } else {
                const int32_t va = *a, vb = *b;
                *to = static_cast<uint8_t>(
                    va + static_cast<int32_t>(std::nearbyint((vb - va) * fraction)));
            }
        }
    }
    s = std::move(out);
}

// Going from 44100 to 22050 halves the frames, and the new label then restores duration and pitch.
void resample(Sound& s, int32_t rate) {
    ensure_pcm(s);
    if (!is_pcm(s) || rate == s->rate || rate < 100 || rate > 200000) return;
    change_speed(s, static_cast<double>(s->rate) / rate);
    // change_speed returns early for an empty sound and may leave its record shared; without
    // make_unique the other holders would be relabelled too.
    s.make_unique()->rate = rate;
}

// b comes by value, so its conversions do not reach the caller's sound, and a sound can be
// appended to itself: b keeps the old record while sound_resize gives a its own.
void append(Sound& a, Sound b) {
    ensure_pcm(a);
    ensure_pcm(b);
    if (!is_pcm(a) || !is_pcm(b)) return;
    if (b->bits == 16) to_16bit(a);
    if (a->bits == 16) to_16bit(b);
    if (b->channels == 2) to_stereo(a);
    if (a->channels == 2) to_stereo(b);
    // The higher rate chooses the target: 11025 with 22050 gives 22050, while 11025 with 48000
    // gives 44100 and resamples both.
    if (a->rate != b->rate) {
        const int32_t m = std::max(a->rate, b->rate);
        const int32_t target = m <= 11050 ? 11025 : m < 22101 ? 22050 : 44100;
        resample(b, target);
        resample(a, target);
    }
    const int32_t align = std::max(block_align(*a.get()), 1);
    // b must start on a frame boundary: of 7 bytes in frames of 4, only 4 are kept.
    const int32_t kept = a->size - a->size % align;
    if (static_cast<int64_t>(kept) + b->size > INT32_MAX) return;
    sound_resize(a, kept + b->size);
    if (b->size > 0) std::memcpy(a->owned + kept, b->data, static_cast<size_t>(b->size));
}

void make_tone(Sound& s, double frequency, double seconds) {
    double f = std::fabs(frequency);
    if (!(f >= 1)) f = 1;  // a NaN too
    f = std::min(f, 11025.0);
    const double d = std::isnan(seconds) ? 0 : std::clamp(seconds, 0.0, 3600.0);
    // Rounds to whole periods, at least one, so that the end of the tone leads back into its
    // start. 440 Hz for 0.1 seconds gives 44 periods and 2205 samples.
    const double periods = std::max(std::nearbyint(d * f), 1.0);
    const auto n = static_cast<int32_t>(std::nearbyint(periods / f * 22050));
    Sound out = fresh(2 * n, 22050, 1, 16);
    for (int32_t j = 0; j < n; ++j) {
        // Counting down from n makes the wave start near 0 and swing negative first.
        const double v = std::sin(2 * std::numbers::pi * f * (n - j) / 22050);
        store_i16(out->owned + 2 * j, static_cast<int32_t>(std::nearbyint(32767 * v)));
    }
    s = std::move(out);
}

void distinct_copy(Sound& s) {
    const SoundRecord* r = s.get();
    // A count up to 999 below the mark still tells an image record; any lower one is an ordinary
    // record, which make_unique handles.
    if (r->count < kImageMark - 999) {
        s.make_unique();
        return;
    }
    // A record of the program image: a new record shares its data and, like
    // it, carries the image mark, so that the data are never freed through it.
    auto* copy = static_cast<SoundRecord*>(memory::allocate(sizeof(SoundRecord)));
    *copy = *r;
    copy->count = kImageMark + 1;
    s = Sound::adopt(copy);
}

double sound_seconds(const SoundRecord& r) {
    int64_t per_second = static_cast<int64_t>(r.rate) * (r.bits / 8) * r.channels;
    // Below 8 bits the product above is 0, so half a byte per sample is taken: 11025 bytes a
    // second for 4-bit mono at 22050 Hz.
    if (per_second == 0) per_second = static_cast<int64_t>(r.rate) * r.channels / 2;
    // These formats carry their byte rate at offset 8 of the header, where make_mpeg_format_header
    // puts it: 160030 bytes, 30 of them header, last 10 seconds at 16000 a second.
    if (r.format >= 80 && r.format <= 95 && r.size >= 12)
        per_second = static_cast<int32_t>(load_u32(r.data + 8));
    if (per_second <= 0) per_second = 1;
    return static_cast<double>(r.size - r.header_size) / static_cast<double>(per_second);
}

}  // namespace kv
