#pragma once
// The operations on `sound` values: size changes, the PCM conversions, speed
// and resampling, appending, the tone generator and the distinct copy. Each
// changes the handle in place; the record it held is released, never changed
// while another handle shares it. The conversions first decode a compressed
// sound to PCM and do nothing when it stays compressed.
#include <cstdint>

#include "audio/audio_media.h"

namespace kv {

// Bytes per frame (bits / 8 x channels) and per second of a PCM record.
int32_t block_align(const SoundRecord& r);
int32_t bytes_per_second(const SoundRecord& r);

// Releases the sound and gives it a fresh record of n bytes (not cleared).
void sound_new(Sound& s, int32_t n);
// Makes the record private, then gives it n bytes (below 0: 0); bytes added
// at the end are not cleared.
void sound_resize(Sound& s, int32_t n);

// Decodes a compressed sound to PCM through the sound codecs; a format no
// codec decodes, or a stream that fails to decode, leaves it as it is.
void ensure_pcm(Sound& s);

void to_8bit(Sound& s);    // 16-bit PCM only
void to_16bit(Sound& s);   // 8-bit PCM only
void to_stereo(Sound& s);  // mono PCM only
void to_mono(Sound& s);    // stereo PCM only
// Plays `factor` times as fast at the same rate (0.01 ... 100), interpolating.
void change_speed(Sound& s, double factor);
// The same duration at `rate` (100 ... 200000).
void resample(Sound& s, int32_t rate);
// `a` followed by `b`, both brought to the same bits, channels and rate first.
void append(Sound& a, Sound b);
// A sine tone, 16-bit mono at 22050 Hz, of whole periods.
void make_tone(Sound& s, double frequency, double seconds);
// A record of its own, so that the sound plays beside the one it came from.
void distinct_copy(Sound& s);

// Length in seconds, as the sound_length query gives it.
double sound_seconds(const SoundRecord& r);

}  // namespace kv
