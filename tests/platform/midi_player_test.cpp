// The MIDI sequencer with a synthesiser: messages reach the synthesiser at
// the frame of their time, the output is fed three buffers ahead of the
// position and never past the end, and a seek puts the synthesiser where the
// music is (programs and controllers before it, no notes).
#include "platform/midi_player.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/headless/headless_host.h"
#include "platform/headless/headless_wave_out.h"
#include "support/midi_bytes.h"
#include "support/temp_tree.h"

namespace kv {
namespace {

using namespace test;

// Writes each message with the frame it came at; renders frames counting up.
struct LoggingSynth final : MidiSynth {
    void message(uint32_t m) override { log.push_back({frame, m}); }
    void sysex(std::span<const uint8_t> body) override { log.push_back({frame, 0xf0000000u | uint32_t(body.size())}); }
    void render(int16_t* frames, size_t count) override {
        for (size_t i = 0; i < 2 * count; ++i)
            frames[i] = 1000;
        frame += count;
    }
    void reset() override { log.push_back({frame, 0xffffffffu}); }
    struct Entry {
        uint64_t frame;
        uint32_t message;
        bool operator==(const Entry&) const = default;
    };
    std::vector<Entry> log;
    uint64_t frame = 0;
};

LoggingSynth* made = nullptr;
Result<std::unique_ptr<MidiSynth>> make_logging(int32_t) {
    auto synth = std::make_unique<LoggingSynth>();
    made = synth.get();
    return std::unique_ptr<MidiSynth>(std::move(synth));
}

class RenderedMusic : public ::testing::Test {
  protected:
    // Program 5, a note at 0.5 s, a controller at 1 s; 2 s long at 120 bpm.
    void SetUp() override {
        const std::string events = vlq(0) + bytes({0xc0, 5}) + note(96, 60, 48) +
                                   vlq(48) + bytes({0xb0, 7, 90}) + end_of_track(192);
        tree.write("music.mid", midi_file(events));
        device = player.open(tree.path("music.mid"));
        ASSERT_NE(device, 0u);
        ASSERT_TRUE(player.rendering());
        ASSERT_NE(made, nullptr);
    }
    void advance_ms(uint64_t ms) { clock.advance_to(clock.now_us() + ms * 1000); }

    TempTree tree;
    HeadlessClock clock{{}};
    HeadlessMessages messages{clock, {}};
    HeadlessWaveOut output{clock};
    MidiPlayer player{{.clock = clock,
                       .messages = messages,
                       .output = &output,
                       .make_synth = make_logging,
                       .rate = 1000}};
    uint32_t device = 0;
};

TEST_F(RenderedMusic, MessagesArriveAtTheirFramesAndNothingIsRenderedPastTheEnd) {
    EXPECT_EQ(player.length_ms(), 2000u);
    ASSERT_TRUE(player.play());
    // At 1000 frames per second and 4096 frames a buffer, the whole music
    // (2000 frames) is rendered into the first buffer at once.
    using E = LoggingSynth::Entry;
    const std::vector<E> expected = {
        {0, 0xffffffffu},                      // the reset of the open
        {0, 0xc0u | 5 << 8},                   // program 5
        {500, 0x90u | 60 << 8 | 100 << 16},    // the note at 0.5 s
        {750, 0x90u | 60 << 8},                // its end (velocity 0)
        {1000, 0xb0u | 7 << 8 | 90 << 16},     // the controller at 1 s
    };
    EXPECT_EQ(made->log, expected);
    EXPECT_EQ(made->frame, 2000u);
    advance_ms(1999);
    EXPECT_EQ(player.position_ms(), 1999u);
    advance_ms(1);
    EXPECT_EQ(player.position_ms(), 2000u);
    EXPECT_FALSE(player.playing());
    EXPECT_EQ(made->frame, 2000u);
    Message m;
    ASSERT_TRUE(messages.next(m, false));
    ASSERT_TRUE(is<MusicDoneMessage>(m));
    EXPECT_EQ(std::get<MusicDoneMessage>(m).device, device);
    EXPECT_FALSE(messages.next(m, false));  // said once
}

TEST_F(RenderedMusic, ASeekSetsUpTheChannelsWithoutTheNotesBeforeIt) {
    made->log.clear();
    player.seek(600);
    using E = LoggingSynth::Entry;
    // The reset, then program 5; the note on at 0.5 s is left out.
    EXPECT_EQ(made->log, (std::vector<E>{{0, 0xffffffffu}, {0, 0xc0u | 5 << 8}}));
    made->log.clear();
    ASSERT_TRUE(player.play());
    // Rendering goes on at frame 600: the note's end at 750 and the controller.
    ASSERT_EQ(made->log.size(), 2u);
    EXPECT_EQ(made->log[0].message, 0x90u | 60 << 8);
    EXPECT_EQ(made->log[0].frame, 150u);  // 150 frames after the seek's start
    EXPECT_EQ(made->log[1].frame, 400u);
    advance_ms(100);
    EXPECT_EQ(player.position_ms(), 700u);
    player.pause();
    advance_ms(500);
    EXPECT_EQ(player.position_ms(), 700u);
}

}  // namespace
}  // namespace kv
