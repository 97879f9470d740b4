// The music on the desktop's sound output: the sequencer renders through
// FluidSynth into the music producer's SDL stream (here SDL's file-writing
// audio driver), on the real clock; without a soundfont the open fails at
// once.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/clock.h"
#include "platform/desktop/sdl_sound_output.h"
#include "platform/headless/headless_host.h"
#include "platform/midi_player.h"
#include "support/temp_tree.h"

namespace kv {
namespace {

TEST(SdlMusic, TheMusicIsRenderedIntoItsOwnStream) {
    struct stat st;
    // Without a soundfont there is nothing to render, so the test skips here before it touches the
    // audio environment.
    if (stat(general_midi_soundfont().c_str(), &st) != 0)
        GTEST_SKIP() << "no General MIDI soundfont at " << general_midi_soundfont();
    test::TempTree tree;
    const std::string file = tree.path("played.raw");
    // SDL picks its driver and output file from the environment when audio is started, so both
    // variables must be set before the player opens its stream.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    SystemClock clock;
    HeadlessClock unused_clock({});
    HeadlessMessages messages(unused_clock, {});
    SdlSoundOutput output;
    {
        MidiPlayer player({.clock = clock,
                           .messages = messages,
                           .output = &output.producer(SoundProducer::music),
                           .make_synth = make_general_midi_synth,
                           .rate = 44100});
        const uint32_t device = player.open(KOVRA_SOURCE_DIR "/examples/media/tune.mid");
        if (device == 0) GTEST_SKIP() << "SDL has no file-writing audio driver";
        EXPECT_EQ(player.length_ms(), 2000u);
        ASSERT_TRUE(player.play());
        const auto start = std::chrono::steady_clock::now();
        // The position is polled while the 2000 ms tune is still playing, and each poll must
        // return a value.
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(700)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            ASSERT_TRUE(player.position_ms());
        }
        // After at least 700 ms on the real clock the position may lag by up to 100 ms.
        EXPECT_GE(*player.position_ms(), 600u);
        player.close();
    }
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> played{std::istreambuf_iterator<char>(in), {}};
    int loudest = 0;
    // Samples are read low byte first: bytes 0x9C 0xFF join to 0xFF9C, which is -100 as int16_t
    // and counts as 100. Widening to int before abs keeps -32768 representable as 32768, and `i +
    // 1` leaves out an odd last byte.
    for (size_t i = 0; i + 1 < played.size(); i += 2)
        loudest = std::max(loudest, std::abs(int{static_cast<int16_t>(
                                        uint8_t(played[i]) | uint8_t(played[i + 1]) << 8)}));
    // A file of pure silence gives 0, and so does an empty one.
    EXPECT_GT(loudest, 100);
}

TEST(SdlMusic, WithoutASoundfontTheOpenFails) {
    test::TempTree tree;
    // The path lies in a fresh temporary tree where nothing creates the file.
    setenv("KOVRA_SOUNDFONT", tree.path("none.sf2").c_str(), 1);
    SystemClock clock;
    HeadlessClock unused_clock({});
    HeadlessMessages messages(unused_clock, {});
    SdlSoundOutput output;
    MidiPlayer player({.clock = clock,
                       .messages = messages,
                       .output = &output.producer(SoundProducer::music),
                       .make_synth = make_general_midi_synth,
                       .rate = 44100});
    EXPECT_EQ(player.open(KOVRA_SOURCE_DIR "/examples/media/tune.mid"), 0u);
    EXPECT_FALSE(output.producer(SoundProducer::music).is_open());
    // The environment belongs to the whole process, so later tests would otherwise still look for
    // none.sf2.
    unsetenv("KOVRA_SOUNDFONT");
}

}  // namespace
}  // namespace kv
