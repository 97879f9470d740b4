// The music player on the headless sequencer's virtual timeline: play to the
// end, loop, pause and position, seeks, a music started while another is
// paused, the lock-out after a failed open, the stall rule and the retry of a
// failed start, and the temporary file that lives exactly as long as the
// music is open.
#include "audio/music_player.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless/headless_host.h"
#include "platform/midi_player.h"
#include "support/midi_bytes.h"
#include "support/temp_tree.h"

namespace kv {
namespace {

using namespace test;

// 1.5 s: a second at 120 bpm, then half a second at 240 bpm.
std::string one_and_a_half_seconds() {
    const std::string conductor = tempo(0, 500000) + tempo(192, 250000) + end_of_track(192);
    return midi_header(1, 2, 96) + track(conductor) + track(note(0, 60, 288) + end_of_track(0));
}

Music music_of(const std::string& bytes) {
    Music m = new_music(static_cast<int32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), m->owned);
    return m;
}

class MusicPlayerTimeline : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_tmpdir_ = getenv("TMPDIR") ? getenv("TMPDIR") : "";
        setenv("TMPDIR", tree.root().c_str(), 1);
    }
    void TearDown() override {
        player.shutdown();
        if (saved_tmpdir_.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", saved_tmpdir_.c_str(), 1);
    }
    // One timer tick of 55 ms: the notices the sequencer posted, then the poll.
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            clock.advance_to(clock.now_us() + 55000);
            Message m;
            while (messages.next(m, false))
                if (const auto* done = std::get_if<MusicDoneMessage>(&m))
                    player.completion_notice(done->device);
            player.tick();
        }
    }
    std::vector<std::string> temp_files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(tree.root()))
            names.push_back(e.path().filename().string());
        return names;
    }

    TempTree tree;
    HeadlessClock clock{{}};
    HeadlessMessages messages{clock, {}};
    MidiPlayer sequencer{{.clock = clock, .messages = messages}};
    MusicPlayer player{&sequencer};
    Music music = music_of(one_and_a_half_seconds());
    std::string saved_tmpdir_;
};

TEST_F(MusicPlayerTimeline, PlaysToTheEndAndClosesWithItsFile) {
    player.open_and_play(*music.get(), false);
    ASSERT_TRUE(player.is_open());
    EXPECT_FALSE(player.paused());
    EXPECT_EQ(player.length_ms(), 1500);
    // The temporary file holds the music's bytes, named with the prefix.
    const std::vector<std::string> files = temp_files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].rfind("KVR", 0), 0u);
    EXPECT_EQ(tree.read(files[0]), one_and_a_half_seconds());
    EXPECT_EQ(player.temporary_file(), tree.path(files[0]));

    tick(10);
    EXPECT_EQ(player.position_ms(), 550);
    // 1500 ms: the 28th tick (1540 ms) sees the end and the sequencer posts
    // its notice; the next tick ends the music.
    tick(17);
    EXPECT_EQ(player.position_ms(), 1485);
    tick(1);
    EXPECT_TRUE(player.is_open());
    EXPECT_EQ(player.position_ms(), 1500);
    tick(1);
    EXPECT_FALSE(player.is_open());
    EXPECT_EQ(player.position_ms(), 0);
    EXPECT_EQ(player.length_ms(), MusicPlayer::kNoLength);
    EXPECT_TRUE(temp_files().empty());
}

TEST_F(MusicPlayerTimeline, ALoopStartsAgainAtEveryEnd) {
    player.open_and_play(*music.get(), true);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        tick(28);  // the end: the position stands at the length
        EXPECT_EQ(player.position_ms(), 1500);
        tick(1);  // the notice, and the music plays again from the start
        EXPECT_TRUE(player.is_open());
        EXPECT_FALSE(player.paused());
        EXPECT_EQ(player.position_ms(), 0);
    }
    EXPECT_EQ(temp_files().size(), 1u);
    player.stop();
    EXPECT_TRUE(temp_files().empty());
}

TEST_F(MusicPlayerTimeline, PauseHoldsThePositionAndSeeksMoveIt) {
    player.open_and_play(*music.get(), false);
    tick(5);
    player.toggle_pause();
    EXPECT_TRUE(player.paused());
    tick(20);
    EXPECT_EQ(player.position_ms(), 275);
    player.set_paused(true);  // as it is: nothing changes
    EXPECT_TRUE(player.paused());
    player.seek(1000);
    tick(1);
    EXPECT_EQ(player.position_ms(), 1000);
    player.set_paused(false);
    tick(2);
    EXPECT_EQ(player.position_ms(), 1110);
    // A seek while playing goes on playing from there.
    player.seek(100);
    EXPECT_FALSE(player.paused());
    tick(1);
    EXPECT_EQ(player.position_ms(), 155);
    // Past the end: the last millisecond, and the end comes at once.
    player.seek(99999);
    EXPECT_EQ(player.position_ms(), 1499);
    tick(2);
    EXPECT_FALSE(player.is_open());
}

TEST_F(MusicPlayerTimeline, APositionSetBeforehandIsWhereTheNextMusicStarts) {
    player.seek(700);
    EXPECT_EQ(player.position_ms(), 700);
    player.open_and_play(*music.get(), false);
    tick(1);
    EXPECT_EQ(player.position_ms(), 755);
}

TEST_F(MusicPlayerTimeline, AMusicStartedWhileAnotherIsPausedOpensPaused) {
    player.open_and_play(*music.get(), false);
    tick(3);
    player.toggle_pause();
    const std::string first = player.temporary_file();
    player.open_and_play(*music.get(), false);
    EXPECT_TRUE(player.is_open());
    EXPECT_TRUE(player.paused());
    EXPECT_NE(player.temporary_file(), first);
    EXPECT_EQ(temp_files().size(), 1u);  // the first music's file is gone
    tick(3);
    EXPECT_EQ(player.position_ms(), 0);
    player.toggle_pause();
    tick(3);
    EXPECT_EQ(player.position_ms(), 165);
    // music_stop leaves the pause behind it too.
    player.toggle_pause();
    player.stop_and_unpause();
    EXPECT_FALSE(player.paused());
    EXPECT_TRUE(temp_files().empty());
}

TEST_F(MusicPlayerTimeline, AFailedOpenLocksThePlayerOutFor90Ticks) {
    const Music not_midi = music_of("this is not a MIDI file at all");
    player.open_and_play(*not_midi.get(), false);
    EXPECT_FALSE(player.is_open());
    EXPECT_EQ(player.retry_counter(), 90);
    EXPECT_TRUE(temp_files().empty());
    tick(90);
    player.open_and_play(*music.get(), false);
    EXPECT_FALSE(player.is_open());  // the counter stands at 0: still locked out
    tick(1);
    player.open_and_play(*music.get(), false);
    EXPECT_TRUE(player.is_open());
}

// A sequencer whose position can be held, and whose first start fails.
class HeldSequencer final : public MusicOut {
  public:
    uint32_t open(const std::string&) override { return 7; }
    void close() override {}
    bool play() override { return ++plays > failing_plays; }
    void pause() override {}
    void seek(uint32_t) override {}
    std::optional<uint32_t> position_ms() override { return position; }
    uint32_t length_ms() override { return 1000; }
    uint32_t position = 0;
    int plays = 0;
    int failing_plays = 0;
};

TEST(MusicPlayerRules, APositionStandingStillAtTheEndCountsAsTheEnd) {
    HeldSequencer sequencer;
    MusicPlayer player(&sequencer);
    player.open_and_play(*music_of(one_and_a_half_seconds()).get(), false);
    sequencer.position = 990;  // within 20 ms of the end, and it never moves
    player.tick();
    for (int i = 0; i < 72; ++i)
        player.tick();
    EXPECT_TRUE(player.is_open());
    player.tick();
    EXPECT_FALSE(player.is_open());

    // 20 ms or more before the end it may stand still for ever.
    player.open_and_play(*music_of(one_and_a_half_seconds()).get(), false);
    sequencer.position = 980;
    for (int i = 0; i < 200; ++i)
        player.tick();
    EXPECT_TRUE(player.is_open());
    player.shutdown();
}

TEST(MusicPlayerRules, AFailedStartIsRetriedOnceWhenTheLockOutEnds) {
    HeldSequencer sequencer;
    sequencer.failing_plays = 1;
    MusicPlayer player(&sequencer);
    player.open_and_play(*music_of(one_and_a_half_seconds()).get(), false);
    EXPECT_TRUE(player.is_open());
    EXPECT_TRUE(player.paused());
    EXPECT_EQ(player.retry_counter(), 90);
    for (int i = 0; i < 89; ++i)
        player.tick();
    EXPECT_TRUE(player.paused());
    player.tick();  // the counter reaches 0: the start is tried again
    EXPECT_FALSE(player.paused());
    EXPECT_EQ(sequencer.plays, 2);
    player.shutdown();
}

TEST(MusicPlayerRules, ANoticeOfAnEarlierMusicIsIgnored) {
    HeldSequencer sequencer;
    MusicPlayer player(&sequencer);
    player.open_and_play(*music_of(one_and_a_half_seconds()).get(), false);
    player.completion_notice(3);
    EXPECT_FALSE(player.end_pending());
    player.completion_notice(7);
    EXPECT_TRUE(player.end_pending());
    player.shutdown();
}

}  // namespace
}  // namespace kv
