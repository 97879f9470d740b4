// The CD player over the simulated drive: the elements' state as the cache,
// the counters and the drive's own time make it, tick by tick.
#include "audio/cd_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/simulated_cd_drive.h"

namespace kv {
namespace {

class StepClock final : public Clock {
  public:
    uint64_t now_ms() override { return now; }
    LocalTime local_time() override { return {}; }
    bool set_wall_clock(FileTime) override { return false; }
    uint64_t now = 1000;
};

// The simulated drive, counting how often the player opens and closes it.
class CountingDrive final : public CdDrive {
  public:
    explicit CountingDrive(CdDrive& inner) : inner_(inner) {}
    bool open() override {
        ++opens;
        return inner_.open();
    }
    void close() override {
        ++closes;
        inner_.close();
    }
    std::optional<CdMode> mode() override { return inner_.mode(); }
    std::optional<CdDisc> disc() override { return inner_.disc(); }
    std::optional<uint32_t> track_length_ms(uint32_t t) override { return inner_.track_length_ms(t); }
    std::optional<uint32_t> disc_position_ms() override { return inner_.disc_position_ms(); }
    std::optional<CdPlace> track_position() override { return inner_.track_position(); }
    bool play(CdPlace p) override { return inner_.play(p); }
    bool seek(CdPlace p) override { return inner_.seek(p); }
    bool play_disc(uint32_t ms) override { return inner_.play_disc(ms); }
    bool seek_disc(uint32_t ms) override { return inner_.seek_disc(ms); }
    bool resume() override { return inner_.resume(); }
    void pause() override { inner_.pause(); }
    void stop() override { inner_.stop(); }
    void set_door(bool open) override { inner_.set_door(open); }
    int opens = 0;
    int closes = 0;

  private:
    CdDrive& inner_;
};

// A place in a track as the player reads it back: the drive tells whole
// frames (75 a second), which read as milliseconds rounded.
int32_t read_back(int32_t ms) {
    const int32_t frames = ms * 75 / 1000;
    return frames / 75 * 1000 + (frames % 75 * 1000 + 37) / 75;
}

// Twelve tracks of 100 s, 200 s, ... 1200 s.
std::vector<uint32_t> twelve_tracks() {
    std::vector<uint32_t> t;
    for (uint32_t i = 1; i <= 12; ++i) t.push_back(i * 100000);
    return t;
}

struct Rig {
    explicit Rig(std::vector<uint32_t> tracks = twelve_tracks())
        : drive(clock, std::move(tracks)), counted(drive), player(counted) {}
    // One timer tick: 55 ms of the run's time, then the player's poll.
    void ticks(int n) {
        for (int i = 0; i < n; ++i) {
            clock.now += 55;
            player.tick();
        }
    }
    // What the elements see: a refresh, then the state.
    int32_t track() {
        player.refresh();
        return player.track();
    }
    int32_t disc_ms() {
        player.refresh();
        return player.disc_position_ms();
    }
    int32_t track_ms() {
        player.refresh();
        return player.track_position_ms();
    }
    bool playing() {
        player.refresh();
        return player.playing();
    }
    bool paused() {
        player.refresh();
        return player.paused();
    }
    StepClock clock;
    SimulatedCdDrive drive;
    CountingDrive counted;
    CdPlayer player;
};

TEST(CdPlayer, ReadsTheDiscAtFirstUse) {
    Rig rig;
    ASSERT_TRUE(rig.player.refresh());
    EXPECT_TRUE(rig.player.disc_valid());
    EXPECT_EQ(rig.player.tracks(), 12);
    EXPECT_EQ(rig.player.disc_length_ms(), 7800000);  // 100 s + ... + 1200 s
    EXPECT_EQ(rig.player.track(), 1);
    EXPECT_EQ(rig.player.track_length_ms(), 100000);
    EXPECT_EQ(rig.player.disc_position_ms(), 0);  // the disc's 2 s before track 1 are not counted
    EXPECT_FALSE(rig.player.playing());
    EXPECT_FALSE(rig.player.paused());
}

TEST(CdPlayer, TrackNumbersTurnRoundTheDisc) {
    // Track 0 is the last track, 15 of 12 is 3, -1 is 11, 25 is 1.
    const struct {
        int32_t asked, played;
    } cases[] = {{0, 12}, {15, 3}, {-1, 11}, {25, 1}, {12, 12}, {1, 1}, {INT32_MIN, 4}};
    for (const auto& c : cases) {
        Rig rig;
        rig.player.play_track(c.asked);
        EXPECT_EQ(rig.track(), c.played) << "track " << c.asked;
        EXPECT_TRUE(rig.playing()) << "track " << c.asked;
        EXPECT_EQ(rig.track_ms(), 0) << "track " << c.asked;
    }
}

TEST(CdPlayer, PlayingAdvancesInTheRunsTime) {
    Rig rig;
    rig.player.play_track(2);
    rig.ticks(100);  // 5.5 s
    EXPECT_EQ(rig.track(), 2);
    EXPECT_EQ(rig.track_ms(), read_back(5500));
    EXPECT_EQ(rig.disc_ms(), 105500);
    EXPECT_EQ(rig.player.track_length_ms(), 200000);
    // Past the end of track 2 the drive is in track 3.
    rig.clock.now += 200000;
    rig.ticks(18);
    EXPECT_EQ(rig.track(), 3);
    EXPECT_EQ(rig.player.track_length_ms(), 300000);
}

TEST(CdPlayer, ANegativeDiscPositionCountsFromTheEnd) {
    Rig rig({3600000});  // one 60-minute track
    rig.player.set_disc_position(-5);
    EXPECT_EQ(rig.disc_ms(), 3595000);  // 59:55
    EXPECT_EQ(rig.track_ms(), 3595000);
    EXPECT_FALSE(rig.playing());
    EXPECT_TRUE(rig.paused());  // a stopped disc away from its start counts as paused
    // A position beyond the length turns round too.
    rig.player.set_disc_position(3600 + 61);
    EXPECT_EQ(rig.disc_ms(), 61000);
}

TEST(CdPlayer, StopRewindsAPlayingDiscAndLeavesAStoppedOneAlone) {
    Rig rig;
    rig.player.play_track(4);
    rig.ticks(40);
    ASSERT_TRUE(rig.playing());
    rig.player.stop();
    EXPECT_FALSE(rig.playing());
    EXPECT_FALSE(rig.paused());
    EXPECT_EQ(rig.disc_ms(), 0);
    EXPECT_EQ(rig.track(), 1);
    // Stopped at the start: nothing to do, and the cache stays fresh.
    rig.ticks(3);
    const int32_t counter = rig.player.refresh_counter();
    rig.player.stop();
    EXPECT_EQ(rig.player.refresh_counter(), counter);
}

TEST(CdPlayer, PauseHoldsThePositionAndPlaysOnFromIt) {
    Rig rig;
    rig.player.play_track(1);
    rig.ticks(20);  // 1.1 s
    rig.player.toggle_pause();
    EXPECT_TRUE(rig.paused());
    EXPECT_FALSE(rig.playing());
    rig.ticks(100);
    EXPECT_EQ(rig.track_ms(), read_back(1100));
    rig.player.set_paused(true);  // already paused: nothing
    EXPECT_TRUE(rig.paused());
    rig.player.set_paused(false);
    EXPECT_TRUE(rig.playing());
    rig.ticks(20);
    EXPECT_EQ(rig.track_ms(), read_back(2200));
}

TEST(CdPlayer, GoesToTracksAndPlacesInThem) {
    Rig rig;
    rig.player.go_to_track(5);  // stopped: the drive moves there and stays
    EXPECT_EQ(rig.track(), 5);
    EXPECT_FALSE(rig.playing());
    rig.player.set_track_position(61.5);
    // 61.5 s is 61 s and 38 frames (500 ms at 75 a second, rounded); 38
    // frames read back as 507 ms.
    EXPECT_EQ(rig.track_ms(), 61000 + (38 * 1000 + 37) / 75);
    EXPECT_EQ(rig.track(), 5);
    rig.player.play_track(1);
    rig.player.go_to_track(7);  // playing: it plays on from track 7
    EXPECT_EQ(rig.track(), 7);
    EXPECT_TRUE(rig.playing());
    // A track position is held inside the track.
    rig.player.set_track_position(1e9);
    EXPECT_EQ(rig.track(), 7);
    // 699.999 s rounds to frame 75 of second 699, the end of the track: the
    // drive holds a place inside its track, at its last frame.
    EXPECT_EQ(rig.track_ms(), 699000 + (74 * 1000 + 37) / 75);
    EXPECT_TRUE(rig.playing());
}

TEST(CdPlayer, TheDoorOpensAndClosesTheDisc) {
    Rig rig;
    rig.player.play_track(3);
    rig.player.toggle_door();  // the disc is valid: the door opens
    EXPECT_FALSE(rig.player.refresh());
    EXPECT_FALSE(rig.player.disc_valid());
    EXPECT_EQ(rig.player.tracks(), 1);
    EXPECT_EQ(rig.player.disc_length_ms(), 3600000);
    EXPECT_FALSE(rig.player.playing());
    rig.player.toggle_door();  // no valid disc: it closes, and the disc is back at once
    rig.ticks(18);
    ASSERT_TRUE(rig.player.refresh());
    EXPECT_TRUE(rig.player.disc_valid());
    EXPECT_EQ(rig.player.tracks(), 12);
    EXPECT_EQ(rig.track(), 1);
    EXPECT_EQ(rig.disc_ms(), 0);
    EXPECT_FALSE(rig.playing());
    // Explicitly: open, then open again (nothing changes), then closed.
    rig.player.set_door(true);
    rig.ticks(18);
    EXPECT_FALSE(rig.player.refresh());
    rig.player.set_door(true);
    rig.ticks(18);
    EXPECT_FALSE(rig.player.refresh());
    rig.player.set_door(false);
    rig.ticks(18);
    EXPECT_TRUE(rig.player.refresh());
}

TEST(CdPlayer, TheStatusIsFreshFor18Ticks) {
    Rig rig;
    rig.player.play_track(1);
    ASSERT_TRUE(rig.playing());  // refreshed now
    rig.drive.pause();           // behind the player's back
    rig.ticks(17);
    EXPECT_TRUE(rig.playing());  // still the cached state
    // Between refreshes the positions advance by 55 ms a tick without
    // asking the drive (not on the tick that makes the cache stale).
    EXPECT_EQ(rig.player.track_position_ms(), 16 * 55);
    rig.ticks(1);
    EXPECT_FALSE(rig.playing());  // asked again: paused
    EXPECT_TRUE(rig.paused());
    EXPECT_EQ(rig.player.track_position_ms(), 0);  // paused at once, at the start
}

TEST(CdPlayer, AnIdleDriveIsClosed48TicksAfterItsLastRefresh) {
    Rig rig;
    ASSERT_TRUE(rig.player.refresh());
    EXPECT_EQ(rig.counted.opens, 1);
    rig.ticks(47);
    EXPECT_TRUE(rig.player.device_open());
    EXPECT_EQ(rig.counted.closes, 0);
    rig.ticks(1);
    EXPECT_FALSE(rig.player.device_open());
    EXPECT_FALSE(rig.player.disc_valid());
    EXPECT_EQ(rig.counted.closes, 1);
    // The next element opens it again and reads the disc afresh.
    EXPECT_EQ(rig.track(), 1);
    EXPECT_EQ(rig.counted.opens, 2);
    EXPECT_TRUE(rig.player.disc_valid());
    // A drive in use is refreshed every 18 ticks and never closed.
    for (int i = 0; i < 20; ++i) {
        rig.ticks(18);
        rig.player.refresh();
    }
    EXPECT_EQ(rig.counted.closes, 1);
}

// A host without a drive: defaults, and no new open for 54 ticks.
class NoDrive final : public NoCdDrive {
  public:
    bool open() override {
        ++opens;
        return NoCdDrive::open();
    }
    int opens = 0;
};

TEST(CdPlayer, WithoutADriveGivesTheDefaultsAndRetriesAfter54Ticks) {
    NoDrive none;
    CdPlayer player(none);
    EXPECT_FALSE(player.refresh());
    EXPECT_EQ(player.tracks(), 1);
    EXPECT_EQ(player.disc_length_ms(), 3600000);
    EXPECT_EQ(player.track(), 1);
    EXPECT_EQ(player.track_length_ms(), 3600000);
    EXPECT_FALSE(player.playing());
    EXPECT_FALSE(player.disc_valid());
    player.play_track(3);
    player.set_disc_position(10);
    player.toggle_door();
    EXPECT_EQ(none.opens, 1);
    for (int i = 0; i < 53; ++i) player.tick();
    player.refresh();
    EXPECT_EQ(none.opens, 1);
    player.tick();
    player.refresh();
    EXPECT_EQ(none.opens, 2);
}

TEST(CdDisc, ReadsOneTrackLengthALine) {
    Result<std::vector<uint32_t>> disc =
        parse_cd_disc("# a test disc\n245.5\n\n  # indented comment\n180\r\n0.001\n3");
    ASSERT_TRUE(disc) << disc.error();
    EXPECT_EQ(*disc, (std::vector<uint32_t>{245500, 180000, 1, 3000}));
}

TEST(CdDisc, RefusesWhatIsNotADisc) {
    const struct {
        std::string text, reason;
    } cases[] = {
        {"", "no track: one line per track gives its length in seconds"},
        {"# only a comment\n", "no track: one line per track gives its length in seconds"},
        {"120\nforty\n", "line 2: a track's length in seconds was expected (such as 245.5)"},
        {"-5\n", "line 1: a track's length in seconds was expected (such as 245.5)"},
        {"1e3\n", "line 1: a track's length in seconds was expected (such as 245.5)"},
        {"1.2.3\n", "line 1: a track's length in seconds was expected (such as 245.5)"},
        {"0\n", "line 1: a track lasts more than 0 seconds"},
        {"0.0004\n", "line 1: a track lasts more than 0 seconds"},
        {std::string(100, '1') + "\n", "line 1: a track's length in seconds was expected (such as 245.5)"},
        {"50000\n50000\n", "line 2: a disc lasts at most 24 hours"},
    };
    for (const auto& c : cases) {
        Result<std::vector<uint32_t>> disc = parse_cd_disc(c.text);
        ASSERT_FALSE(disc) << c.text;
        EXPECT_EQ(disc.error(), c.reason) << c.text;
    }
    std::string hundred;
    for (int i = 0; i < 100; ++i) hundred += "1\n";
    Result<std::vector<uint32_t>> disc = parse_cd_disc(hundred);
    ASSERT_FALSE(disc);
    EXPECT_EQ(disc.error(), "line 100: a disc holds at most 99 tracks");
}

}  // namespace
}  // namespace kv
