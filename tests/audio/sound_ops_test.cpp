/*
 * Checks the in-memory sound conversions by building tiny records, converting them and comparing
 * the samples with values worked out by hand. pcm and pcm16 build the input; samples16 and bytes
 * turn a result back into a vector. Copies of a Sound share one record, and a conversion may put a
 * new record behind the handle it is given. Tests therefore compare record addresses to show that
 * nothing was replaced, and read results through the handle after the call.
 */
#include "audio/sound_ops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kv {
namespace {

// The bytes go in through owned and are read back through data. The format field keeps what
// new_sound gave it, which the conversions below accept as PCM.
Sound pcm(std::vector<uint8_t> bytes, int32_t rate, int32_t channels, int32_t bits) {
    Sound s = new_sound(static_cast<int32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), s->owned);
    s->rate = rate;
    s->channels = channels;
    s->bits = bits;
    return s;
}

Sound pcm16(const std::vector<int16_t>& samples, int32_t rate, int32_t channels) {
    std::vector<uint8_t> bytes;
    for (int16_t v : samples) {
        bytes.push_back(static_cast<uint8_t>(v));
        // Low byte first: -3 is 0xFFFD and is stored as FD FF.
        bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    }
    return pcm(bytes, rate, channels, 16);
}

std::vector<int16_t> samples16(const Sound& s) {
    // The division drops an odd last byte. Joining FD and FF gives 65533, which the cast to
    // int16_t turns back into -3.
    std::vector<int16_t> out(static_cast<size_t>(s->size / 2));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<int16_t>(s->data[2 * i] | s->data[2 * i + 1] << 8);
    return out;
}

std::vector<uint8_t> bytes(const Sound& s) {
    return {s->data, s->data + s->size};
}

TEST(SoundConversions, BitDepthsMapTheirExtremes) {
    Sound s = pcm16({32767, -32768, 0, -129, 127}, 22050, 1);
    to_8bit(s);
    EXPECT_EQ(s->bits, 8);
    // -129 pins the rounding: its high byte is -1, so 127 comes out, where a division truncating
    // toward zero would give 128.
    EXPECT_EQ(bytes(s), (std::vector<uint8_t>{255, 0, 128, 127, 128}));

    Sound t = pcm({0, 255, 128}, 11025, 1, 8);
    to_16bit(t);
    EXPECT_EQ(t->bits, 16);
    EXPECT_EQ(t->rate, 11025);
    // A byte v becomes (v - 128) * 256, so 255 gives 127 * 256 = 32512, short of the 16-bit
    // maximum.
    EXPECT_EQ(samples16(t), (std::vector<int16_t>{-32768, 32512, 0}));
}

TEST(SoundConversions, ConversionsOfTheWrongLayoutChangeNothing) {
    Sound s = pcm({1, 2, 3}, 22050, 1, 8);
    const SoundRecord* before = s.get();
    to_8bit(s);  // already 8 bits
    to_mono(s);  // already mono
    EXPECT_EQ(s.get(), before);
    Sound compressed = new_sound(40);  // a format no codec decodes
    compressed->format = 0x1234;
    compressed->header_size = 18;
    // The header bytes repeat the format number, low byte first, so the field and the data agree.
    compressed->owned[0] = 0x34;
    compressed->owned[1] = 0x12;
    const SoundRecord* kept = compressed.get();
    to_16bit(compressed);
    change_speed(compressed, 2);
    EXPECT_EQ(compressed.get(), kept);
}

TEST(SoundConversions, StereoAndMono) {
    Sound s = pcm16({-3, 7}, 22050, 1);
    to_stereo(s);
    EXPECT_EQ(s->channels, 2);
    EXPECT_EQ(samples16(s), (std::vector<int16_t>{-3, -3, 7, 7}));

    Sound t = pcm16({-3, 0, 5, 8, -7, -8}, 22050, 2);
    // -3 and 0 average to -1.5 and give -1; a right shift of the sum would give -2.
    to_mono(t);
    EXPECT_EQ(samples16(t), (std::vector<int16_t>{-1, 6, -7}));  // truncated toward zero

    // 8 bits: halves round down at even and up at odd output positions.
    Sound u = pcm({1, 2, 1, 2, 1, 2, 1, 2}, 22050, 2, 8);
    to_mono(u);
    EXPECT_EQ(bytes(u), (std::vector<uint8_t>{1, 2, 1, 2}));
}

TEST(SoundConversions, SpeedInterpolatesAndKeepsTheRecordAtOne) {
    Sound s = pcm16({0, 100, 200, 300, 400, 500, 600, 700}, 22050, 1);
    const SoundRecord* before = s.get();
    change_speed(s, 1);
    EXPECT_EQ(s.get(), before);

    Sound twice = s;
    // twice starts on the same record as s. At speed 2 the frames read are 0, 2, 4 and 6.
    change_speed(twice, 2);
    EXPECT_EQ(samples16(twice), (std::vector<int16_t>{0, 200, 400, 600}));

    Sound slow = pcm16({0, 101, 200}, 22050, 1);
    change_speed(slow, 0.5);  // frames at 0, 0.5, 1, 1.5, 2, 2.5; halves round to even
    EXPECT_EQ(samples16(slow), (std::vector<int16_t>{0, 50, 101, 151, 200, 200}));

    Sound tiny = pcm16({1, 2}, 22050, 1);
    change_speed(tiny, 0);  // taken as 0.01: 400 bytes
    EXPECT_EQ(tiny->size, 400);
}

TEST(SoundConversions, ResampleKeepsTheDuration) {
    Sound s = pcm(std::vector<uint8_t>(2205, 128), 22050, 1, 8);
    const SoundRecord* before = s.get();
    resample(s, 22050);
    EXPECT_EQ(s.get(), before);
    // 2205 one-byte frames last 0.1 s at 22050 Hz, and 0.1 s at 44100 Hz takes 4410.
    resample(s, 44100);
    EXPECT_EQ(s->rate, 44100);
    EXPECT_EQ(s->size, 4410);
    resample(s, 50);  // out of range
    EXPECT_EQ(s->rate, 44100);
}

TEST(SoundConversions, AppendBringsBothToTheRicherLayout) {
    Sound a = pcm(std::vector<uint8_t>(11025, 128), 11025, 1, 8);
    Sound b = pcm16(std::vector<int16_t>(2 * 4410, 5), 44100, 2);
    append(a, b);
    EXPECT_EQ(a->rate, 44100);
    EXPECT_EQ(a->channels, 2);
    EXPECT_EQ(a->bits, 16);
    // The one second in a becomes 44100 frames of 4 bytes, and b adds its 4410 frames. The 8-bit
    // midpoint 128 turns into 0, the front sample below.
    EXPECT_EQ(a->size, 11025 * 4 * 4 + 4410 * 4);
    const std::vector<int16_t> out = samples16(a);
    EXPECT_EQ(out.front(), 0);
    EXPECT_EQ(out.back(), 5);
    EXPECT_EQ(b->rate, 44100);  // the second operand is not changed

    Sound self = pcm({7, 9}, 22050, 1, 8);
    Sound same = self;
    // Both operands are one record here, so the result has to be built apart from it: growing it
    // in place would also change what same sees.
    append(self, same);
    EXPECT_EQ(bytes(self), (std::vector<uint8_t>{7, 9, 7, 9}));
    EXPECT_EQ(bytes(same), (std::vector<uint8_t>{7, 9}));
}

TEST(SoundConversions, ToneOfWholePeriods) {
    Sound s;
    make_tone(s, 1000, 1);
    EXPECT_EQ(s->size, 44100);
    EXPECT_EQ(s->rate, 22050);
    EXPECT_EQ(s->bits, 16);
    const std::vector<int16_t> v = samples16(s);
    // The phase counts down to the end of the sound: sample 0 is the sine of 1000 whole turns,
    // about 0, and sample 1 is already negative.
    for (int j : {0, 1, 5, 22049})
        EXPECT_EQ(v[j], std::lround(32767 * std::sin(2 * M_PI * 1000 * (22050 - j) / 22050)));

    make_tone(s, 0, 1);  // 1 Hz
    EXPECT_EQ(s->size, 44100);
    make_tone(s, 441, 0);  // at least one period: 50 samples
    EXPECT_EQ(s->size, 100);
}

TEST(SoundConversions, DistinctCopyOfAnImageSoundSharesItsData) {
    // static keeps the array alive beyond every record that points at it, since the records hold
    // its address and not a copy.
    static uint8_t image_bytes[4] = {1, 2, 3, 4};
    Sound from_image = image_sound(4, 22050, 1, 1, 8, 0, image_bytes);
    Sound copy = from_image;
    distinct_copy(copy);
    EXPECT_FALSE(copy.same_record(from_image));
    EXPECT_EQ(copy->data, image_bytes);
    EXPECT_GE(copy->count, kImageMark);

    Sound mine = pcm({1}, 22050, 1, 8);
    const SoundRecord* alone = mine.get();
    distinct_copy(mine);  // held by this handle only: already distinct
    EXPECT_EQ(mine.get(), alone);
    Sound shared = mine;
    distinct_copy(shared);
    EXPECT_FALSE(shared.same_record(mine));
}

TEST(SoundConversions, LengthInSeconds) {
    Sound s = pcm(std::vector<uint8_t>(22050), 11025, 2, 8);
    EXPECT_DOUBLE_EQ(sound_seconds(*s.get()), 1.0);
    Sound mp3 = new_sound(30 + 8000);
    mp3->format = 85;
    mp3->bits = 0;
    mp3->header_size = 30;
    // With bits at 0 the sample layout gives no length. It comes from the bytes-per-second field
    // at offset 8 of the header, low byte first: (8030 - 30) / 16000 = 0.5.
    const uint32_t per_second = 16000;
    for (int i = 0; i < 4; ++i)
        mp3->owned[8 + i] = static_cast<uint8_t>(per_second >> (8 * i));
    EXPECT_DOUBLE_EQ(sound_seconds(*mp3.get()), 0.5);
}

}  // namespace
}  // namespace kv
