// The playback engine, heard through the headless sound output: the captured
// output is compared sample for sample with what each mix must give, worked
// out here from the sounds' samples and the gains.
#include "audio/sound_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/sound_file.h"
#include "audio/sound_ops.h"
#include "platform/headless/headless_sound_output.h"
#include "support/corpus.h"
#include "support/temp_tree.h"

namespace kv {
namespace {

struct Frame {
    int left = 0, right = 0;
    bool operator==(const Frame&) const = default;
};

Sound pcm16(const std::vector<int16_t>& samples, int32_t rate, int32_t channels = 1) {
    Sound s = new_sound(static_cast<int32_t>(samples.size() * 2));
    for (size_t i = 0; i < samples.size(); ++i) {
        s->owned[2 * i] = static_cast<uint8_t>(samples[i]);
        s->owned[2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(samples[i]) >> 8);
    }
    s->rate = rate;
    s->channels = channels;
    return s;
}

// A sound whose every sample differs from its neighbours.
std::vector<int16_t> ramp(int n) {
    std::vector<int16_t> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[i] = static_cast<int16_t>((i * 37) % 2001 - 1000 + i % 7);
    return v;
}

int gained(double value, double gain) {
    return static_cast<int>(std::nearbyint(value * gain));
}

class EngineCapture : public ::testing::Test {
  protected:
    void SetUp() override {
        const kv::Result<void> capturing = output.capture_to(tree.path("out.wav"));
        ASSERT_TRUE(capturing) << capturing.error();
    }
    // Timer ticks of 55 ms, each running the refill.
    void ticks(int n, bool program_paused = false) {
        for (int i = 0; i < n; ++i) {
            now += 55000;
            clock.advance_to(now);
            engine.refill(program_paused);
        }
    }
    void at(uint64_t us) {
        now = us;
        clock.advance_to(now);
    }
    std::vector<Frame> captured() {
        output.finish_capture();
        std::ifstream in(tree.path("out.wav"), std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::vector<Frame> out;
        for (size_t i = 44; i + 4 <= bytes.size(); i += 4) {
            auto s16 = [&](size_t at) {
                return static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) |
                                            static_cast<uint8_t>(bytes[at + 1]) << 8);
            };
            out.push_back({s16(i), s16(i + 2)});
        }
        return out;
    }
    // Compares the capture with `expected`, then silence up to its end.
    void expect_capture(const std::vector<Frame>& expected) {
        const std::vector<Frame> got = captured();
        ASSERT_GE(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            const Frame want = i < expected.size() ? expected[i] : Frame{};
            if (!(got[i] == want)) {
                ADD_FAILURE() << "frame " << i << ": got " << got[i].left << "," << got[i].right
                              << " expected " << want.left << "," << want.right;
                return;
            }
        }
    }

    test::TempTree tree;
    HeadlessOptions options;
    HeadlessClock clock{options};
    HeadlessSoundOutput output{clock};
    SoundEngine engine{&output.producer(SoundProducer::sounds)};
    uint64_t now = 0;
};

TEST_F(EngineCapture, VolumeAndLoopsThatEndInsideOneBuffer) {
    const std::vector<int16_t> s = ramp(1000);
    engine.start(pcm16(s, 22050), 3, true, 0.5, 0, 1);
    engine.refill();
    ticks(40);
    EXPECT_FALSE(engine.device_open());  // closed once all had played out
    std::vector<Frame> want;
    for (int i = 0; i < 3000; ++i) {
        const int v = gained(s[i % 1000], 0.4);
        want.push_back({v, v});
    }
    expect_capture(want);
}

TEST_F(EngineCapture, BalanceShiftsTheSidesAndScalesThem) {
    const std::vector<int16_t> s = ramp(1000);
    engine.start(pcm16(s, 22050), 1, true, 1, 1, 1);
    engine.refill();
    ticks(40);
    // Left 0.6, right 1.0; the right side reads 16 frames ahead of the left.
    std::vector<Frame> want;
    for (int i = 0; i < 1016; ++i)
        want.push_back({i >= 16 ? gained(s[i - 16], 0.6) : 0, i < 1000 ? s[i] : 0});
    expect_capture(want);
}

TEST_F(EngineCapture, BackwardsAndInterpolatedSpeeds) {
    const std::vector<int16_t> s = ramp(1000);
    // Speed -1: from the last frame back to the first, at natural speed.
    engine.start(pcm16(s, 22050), 1, true, 1, 0, -1);
    engine.refill();
    ticks(40);
    // Speed 2: every second frame, interpolated at whole frames.
    engine.start(pcm16(s, 22050), 1, true, 1, 0, 2);
    engine.refill();
    const size_t second = static_cast<size_t>(now * 22050 / 1000000);
    ticks(40);
    // An 11025 Hz sound at speed 1 interpolates halfway between its frames.
    engine.start(pcm16(s, 11025), 1, true, 1, 0, 1);
    engine.refill();
    const size_t third = static_cast<size_t>(now * 22050 / 1000000);
    ticks(40);

    std::vector<Frame> want(third + 2000);
    for (int i = 0; i < 1000; ++i)
        want[i] = {gained(s[999 - i], 0.8), gained(s[999 - i], 0.8)};
    for (int i = 0; i < 500; ++i)
        want[second + i] = {gained(s[2 * i], 0.8), gained(s[2 * i], 0.8)};
    for (int i = 0; i < 2000; ++i) {
        const int k = i / 2;
        const double v = k + 1 < 1000 ? s[k] + 0.5 * (i % 2) * (s[k + 1] - s[k]) : s[k];
        want[third + i] = {gained(v, 0.8), gained(v, 0.8)};
    }
    expect_capture(want);
}

TEST_F(EngineCapture, SumsAreClampedToSymmetricLimits) {
    Sound loud = pcm16(std::vector<int16_t>(500, 30000), 22050);
    Sound low = pcm16(std::vector<int16_t>(500, -30000), 22050);
    Sound also_loud = pcm16(std::vector<int16_t>(500, 30000), 22050);
    Sound also_low = pcm16(std::vector<int16_t>(500, -30000), 22050);
    engine.start(loud, 1, true, 1, -1, 1);  // left 1.0, right 0.6
    engine.start(also_loud, 1, true, 1, -1, 1);
    engine.start(low, 1, true, 1, 1, 1);  // left 0.6, right 1.0
    engine.start(also_low, 1, true, 1, 1, 1);
    EXPECT_EQ(engine.active_count(), 4);
    engine.refill();
    ticks(20);
    // Each side's sum is clamped after every channel: the loud pair first
    // saturates the left at 32767, then the low pair takes 2 x 18000 off it.
    std::vector<Frame> want;
    const int offset = 16;  // frames between the sides at balance +-1
    for (int i = 0; i < 500 + offset; ++i) {
        // Loud (balance -1): the left reads 16 frames ahead of the right.
        double left = 0, right = 0;
        auto add = [](double& side, int v) { side = std::clamp(side + v, -32767.0, 32767.0); };
        const bool loud_left = i < 500, loud_right = i >= offset;
        const bool low_left = i >= offset, low_right = i < 500;
        for (int twice = 0; twice < 2; ++twice) {
            if (loud_left) add(left, 30000);
            if (loud_right) add(right, 18000);
        }
        for (int twice = 0; twice < 2; ++twice) {
            if (low_left) add(left, -18000);
            if (low_right) add(right, -30000);
        }
        want.push_back({static_cast<int>(left), static_cast<int>(right)});
    }
    expect_capture(want);
}

TEST_F(EngineCapture, PauseHoldsTheOutputAndResumesWhereItStopped) {
    const std::vector<int16_t> s = ramp(20000);
    engine.start(pcm16(s, 22050), 1, true, 1, 0, 1);
    engine.refill();
    at(100000);  // 2205 frames played
    engine.pause(true);
    EXPECT_TRUE(engine.paused());
    ticks(2);
    at(300000);  // 4410 frames of silence
    engine.pause(false);
    ticks(30);
    std::vector<Frame> want(20000 + 4410);
    for (int i = 0; i < 20000; ++i) {
        const int v = gained(s[i], 0.8);
        want[i < 2205 ? i : i + 4410] = {v, v};
    }
    expect_capture(want);
}

TEST_F(EngineCapture, ThePauseKeySendsSilentBuffersAndHoldsTheChannels) {
    const std::vector<int16_t> s = ramp(3000);
    engine.start(pcm16(s, 22050), 1, true, 1, 0, 1);
    engine.refill(true);  // three buffers go out silent
    EXPECT_EQ(engine.channel(0).position, 0);
    ticks(20);
    std::vector<Frame> want(3 * 4096 + 3000);
    for (int i = 0; i < 3000; ++i)
        want[3 * 4096 + i] = {gained(s[i], 0.8), gained(s[i], 0.8)};
    expect_capture(want);
}

TEST_F(EngineCapture, SeekMovesThePlayPosition) {
    const std::vector<int16_t> s = ramp(44100);  // two seconds
    Sound sound = pcm16(s, 22050);
    EXPECT_EQ(engine.position(), 0);  // nothing plays
    engine.start(sound, 1, true, 1, 0, 1);
    engine.refill();  // three buffers mixed: 12288 frames
    engine.seek(1.0);
    EXPECT_DOUBLE_EQ(engine.position(), 1.0);
    ticks(60);
    std::vector<Frame> want;
    for (int i = 0; i < 12288; ++i)
        want.push_back({gained(s[i], 0.8), gained(s[i], 0.8)});
    for (int i = 22050; i < 44100; ++i)
        want.push_back({gained(s[i], 0.8), gained(s[i], 0.8)});
    expect_capture(want);

    // Seeking beyond the end puts the position at the end: the sound ends.
    engine.start(sound, 1, true, 1, 0, 1);
    engine.seek(100);
    EXPECT_DOUBLE_EQ(engine.position(), 2.0);
    ticks(1);
    EXPECT_FALSE(engine.playing(sound));
}

TEST(SoundEngine, OneChannelPerRecordAndTheFullestTakeover) {
    HeadlessOptions options;
    HeadlessClock clock(options);
    HeadlessWaveOut device(clock);
    SoundEngine engine(&device);
    Sound a = pcm16(ramp(1000), 22050);
    engine.start(a, 1, true, 1, 0, 1);
    engine.refill();  // mixes 4096 frames: a ends inside the first buffer
    EXPECT_EQ(engine.active_count(), 0);

    std::vector<Sound> sounds;
    for (int i = 0; i < 32; ++i)
        sounds.push_back(pcm16(std::vector<int16_t>(100 + i * 10), 22050));
    for (int i = 0; i < 32; ++i)
        engine.start(sounds[i], 0, true, 1, 0, 1);
    EXPECT_EQ(engine.active_count(), 32);
    // The same record again changes its channel; restart false keeps the position.
    MixChannel before = engine.channel(5);
    engine.start(sounds[5], 2, false, 0.5, 0, 1);
    EXPECT_EQ(engine.active_count(), 32);
    EXPECT_EQ(engine.channel(5).position, before.position);
    EXPECT_DOUBLE_EQ(engine.channel(5).gain_left, 0.4);
    EXPECT_EQ(engine.channel(5).loops, 2);
    // A 33rd takes over the channel with the fewest bytes left (the shortest).
    Sound extra = pcm16(std::vector<int16_t>(50), 22050);
    engine.start(extra, 1, true, 1, 0, 1);
    EXPECT_TRUE(engine.channel(0).sound.same_record(extra));
    EXPECT_FALSE(engine.playing(sounds[0]));
    EXPECT_EQ(engine.active_count(), 32);

    // A copy of a sound plays beside it.
    Sound copy = sounds[1];
    distinct_copy(copy);
    engine.stop(sounds[2]);
    engine.start(copy, 1, true, 1, 0, 1);
    EXPECT_TRUE(engine.playing(copy));
    EXPECT_TRUE(engine.playing(sounds[1]));
    engine.stop_all();
    EXPECT_FALSE(engine.device_open());
    EXPECT_EQ(engine.active_count(), 0);
}

class RefusingDevice final : public WaveOut {
  public:
    bool open(std::span<const uint8_t>) override { return ++opens, false; }
    void close() override {}
    bool is_open() const override { return false; }
    bool write(int, std::span<const uint8_t>) override { return false; }
    bool done(int) override { return true; }
    void pause() override {}
    void restart() override {}
    void reset() override {}
    uint64_t position() override { return 0; }
    int opens = 0;
};

TEST(SoundEngine, AFailedOpenLocksStartsOutFor36Ticks) {
    RefusingDevice device;
    SoundEngine engine(&device);
    Sound s = pcm16(ramp(100), 22050);
    engine.start(s, 1, true, 1, 0, 1);
    EXPECT_EQ(device.opens, 1);
    EXPECT_EQ(engine.active_count(), 0);
    EXPECT_FALSE(engine.playing(s));
    for (int i = 0; i < 35; ++i) {
        engine.refill();
        engine.start(s, 1, true, 1, 0, 1);
    }
    EXPECT_EQ(device.opens, 1);
    engine.refill();
    engine.start(s, 1, true, 1, 0, 1);
    EXPECT_EQ(device.opens, 2);
}

TEST_F(EngineCapture, CompressedSoundsPlayDirectlyAndStopTheMix) {
    KOVRA_SKIP_WITHOUT_CORPUS();
    FileState files;
    files.set_read_name(test::corpus_path("mp3/scratch-WaterDrop.mp3"));
    Sound mp3 = read_sound(files);
    ASSERT_FALSE(files.error());
    Sound pcm = mp3;
    ensure_pcm(pcm);
    ASSERT_EQ(pcm->rate, 44100);
    ASSERT_EQ(pcm->channels, 1);

    Sound tone;
    make_tone(tone, 440, 10);
    engine.start(tone, 1, true, 1, 0, 1);
    engine.start(mp3, 1, true, 1, 0, 1);  // stops the tone
    EXPECT_TRUE(engine.direct_mode());
    EXPECT_FALSE(engine.playing(tone));
    EXPECT_TRUE(engine.playing(mp3));
    const uint64_t start_frame = now * 22050 / 1000000;
    engine.refill();
    ticks(2);
    EXPECT_NEAR(engine.position(), 0.110, 0.001);
    ticks(60);
    EXPECT_FALSE(engine.device_open());  // played out and closed
    EXPECT_FALSE(engine.playing(mp3));

    // The capture (22050 Hz) holds every second sample of the 44100 Hz stream.
    const std::vector<Frame> got = captured();
    const auto frames = static_cast<size_t>(pcm->size / 2);
    ASSERT_GE(got.size(), start_frame + frames / 2);
    size_t differing = 0;
    for (size_t c = 0; 2 * c + 1 < frames; ++c) {
        const auto v = static_cast<int16_t>(pcm->data[4 * c + 2] | pcm->data[4 * c + 3] << 8);
        differing += !(got[start_frame + c] == Frame{v, v});
    }
    EXPECT_EQ(differing, 0u);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// A compressed WAV sound played directly: the device decodes the queued
// blocks one by one, and they must sound exactly as the whole sound decoded at once.
TEST_F(EngineCapture, DirectPlaybackOfAdpcmMatchesItsWholeDecoding) {
    KOVRA_SKIP_WITHOUT_CORPUS();
    FileState files;
    files.set_read_name(test::corpus_path("wav/holotz-HCObjectAcquired.wav"));
    Sound adpcm = read_sound(files);
    ASSERT_FALSE(files.error());
    Sound pcm = adpcm;
    ensure_pcm(pcm);
    ASSERT_EQ(pcm->format, 1);
    ASSERT_EQ(pcm->rate, 22050);
    ASSERT_EQ(pcm->channels, 2);

    engine.start(adpcm, 1, true, 1, 0, 1);
    EXPECT_TRUE(engine.direct_mode());
    engine.refill();
    ticks(40);
    EXPECT_FALSE(engine.device_open());
    std::vector<Frame> want;
    for (int32_t i = 0; i + 3 < pcm->size; i += 4)
        want.push_back({static_cast<int16_t>(pcm->data[i] | pcm->data[i + 1] << 8),
                        static_cast<int16_t>(pcm->data[i + 2] | pcm->data[i + 3] << 8)});
    expect_capture(want);
}

TEST_F(EngineCapture, DirectPlaybackSeeksByWholeBlocks) {
    KOVRA_SKIP_WITHOUT_CORPUS();
    FileState files;
    files.set_read_name(test::corpus_path("mp3/scratch-Slurp.mp3"));
    Sound mp3 = read_sound(files);
    ASSERT_FALSE(files.error());
    engine.start(mp3, 1, true, 1, 0, 1);
    engine.refill();
    ticks(2);
    // 8000 bytes per second and blocks of 288 x 8000 / 22050 = 104 bytes:
    // 0.5 s is byte 4000, rounded to the nearest whole block: 38 x 104 = 3952.
    engine.seek(0.5);
    EXPECT_TRUE(engine.device_open());
    EXPECT_DOUBLE_EQ(engine.position(), 3952.0 / 8000);
    ticks(2);  // the next tick queues the stream from there, the one after has played some
    EXPECT_GT(engine.position(), 3952.0 / 8000);
    engine.pause(true);
    const double held = engine.position();
    ticks(3);
    EXPECT_EQ(engine.position(), held);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// The mixing rules, written out plainly for one frame side: the value of the
// side's sample at read position p, or false when it lies outside the data.
bool reference_value(const std::vector<uint8_t>& d, bool wide, bool stereo, bool interpolate,
                     double p, int side, double& value) {
    const int64_t sample = wide ? 2 : 1, frame = sample * (stereo ? 2 : 1);
    auto inside = [&](int64_t index) {
        return static_cast<uint64_t>(static_cast<uint32_t>(index)) + sample <= d.size();
    };
    auto at = [&](int64_t index) -> double {
        const auto i = static_cast<uint32_t>(index);
        return wide ? static_cast<int16_t>(d[i] | d[i + 1] << 8) : (d[i] - 128) * 256;
    };
    if (!interpolate) {
        // Modulo 2^32, through a signed 64-bit number (a double out of range
        // of the unsigned type has no conversion).
        auto index = static_cast<int64_t>(
            static_cast<uint32_t>(static_cast<int64_t>(std::nearbyint(p))));
        if (stereo)
            index = (index & ~(frame - 1)) + side * sample;
        else if (wide)
            index &= ~int64_t{1};
        if (!inside(index)) return false;
        value = at(index);
        return true;
    }
    const double k = std::floor(p / frame);
    const auto first = static_cast<int64_t>(k) * frame + (stereo ? side * sample : 0);
    if (!inside(first)) return false;
    value = at(first);
    if (inside(first + frame)) value += (p / frame - k) * (at(first + frame) - value);
    return true;
}

TEST(SoundMixing, EveryVariantFollowsTheRulesFrameByFrame) {
    uint32_t seed = 7;
    auto next = [&] { return seed = seed * 1664525 + 1013904223; };
    for (int layout = 0; layout < 4; ++layout) {
        const bool wide = layout & 1, stereo = layout & 2;
        const int align = (wide ? 2 : 1) * (stereo ? 2 : 1);
        for (int round = 0; round < 60; ++round) {
            std::vector<uint8_t> data(200 + next() % 3000);
            for (auto& b : data)
                b = static_cast<uint8_t>(next() >> 24);
            MixChannel ch;
            ch.length = static_cast<int32_t>(data.size());
            ch.data = data.data();
            ch.layout = static_cast<uint8_t>(layout);
            // Natural speed (forwards or backwards) or any other; offsets
            // and positions that straddle the ends, ties included.
            const int kind = round % 4;
            ch.step = kind == 0 ? align : kind == 1 ? -align : (next() % 2000) / 250.0 - 4;
            ch.offset = (round % 3 == 0) ? 0 : (next() % 400) / 8.0 - 25;
            ch.position =
                static_cast<double>(next() % (data.size() + 200)) - 100 + (round % 5) * 0.25;
            ch.gain_left = (next() % 300) / 100.0 - 1;
            ch.gain_right = (next() % 300) / 100.0;
            const bool interpolate = ch.step != align && ch.step != -align;

            std::vector<int16_t> got(2 * 4096), want(2 * 4096);
            for (size_t i = 0; i < got.size(); ++i)
                got[i] = want[i] = static_cast<int16_t>(static_cast<int>(next() % 60000) - 30000);
            MixChannel before = ch;
            const int32_t n = mix_channel(ch, got.data(), 4096);

            double position = before.position;
            int32_t frames = 0;
            if (!(wide && !stereo && data.size() <= 1)) {
                for (; frames < 4096; ++frames) {
                    bool any = false;
                    for (int side = 0; side < 2; ++side) {
                        const double p = position + (side ? before.offset : -before.offset);
                        double v;
                        if (!reference_value(data, wide, stereo, interpolate, p, side, v)) continue;
                        const double g = side ? before.gain_right : before.gain_left;
                        const double sum = want[2 * frames + side] + std::nearbyint(v * g);
                        want[2 * frames + side] =
                            static_cast<int16_t>(std::clamp(sum, -32767.0, 32767.0));
                        any = true;
                    }
                    if (!any) break;
                    position += before.step;
                }
            }
            ASSERT_EQ(n, frames) << "layout " << layout << " round " << round;
            ASSERT_EQ(ch.position, position);
            for (size_t i = 0; i < got.size(); ++i)
                ASSERT_EQ(got[i], want[i])
                    << "layout " << layout << " round " << round << " sample " << i << " step "
                    << before.step << " offset " << before.offset << " position "
                    << before.position;
        }
    }
}

}  // namespace
}  // namespace kv
