#pragma once
// The CD player: what the CD elements see of the host's drive
// (platform/cd_drive.h). The drive's state is cached and counts as fresh for
// 18 ticks after a refresh; between refreshes a playing disc's positions
// advance by one tick's 55 ms without asking the drive, and a drive left
// idle is closed 48 ticks after its last refresh. A drive that cannot be
// opened is not tried again for 54 ticks. Without a drive, or with the door
// open or no disc, every query gives the defaults below.
#include <cstdint>

#include "platform/cd_drive.h"

namespace kv {

class CdPlayer {
  public:
    static constexpr int32_t kFreshTicks = 18;
    static constexpr int32_t kOpenRetryTicks = 54;
    static constexpr int32_t kCloseAtCounter = -29;  // the counter's value before the closing tick
    static constexpr int32_t kTickMs = 55;
    static constexpr int32_t kDefaultStartMs = 2000;
    static constexpr int32_t kDefaultLengthMs = 3600000;
    static constexpr int32_t kMaxMs = 86400000;
    static constexpr int32_t kMaxTracks = 999;

    explicit CdPlayer(CdDrive& drive) : drive_(&drive) {}
    // Another drive (the host changed): the player starts afresh on it.
    void use_drive(CdDrive& drive);

    // Reads the drive's state unless the cache is fresh; false when the CD
    // cannot be used (no drive, door open, no disc).
    bool refresh();

    void play_track(int32_t track);
    void stop();
    void toggle_pause();
    // Toggles only when `paused` differs from the state after a refresh.
    void set_paused(bool paused);
    void set_disc_position(double seconds);
    void go_to_track(int32_t track);
    void set_track_position(double seconds);
    // Opens or closes the door; without a choice, opens it while the disc is
    // valid and closes it otherwise.
    void set_door(bool open);
    void toggle_door() { set_door(disc_valid_); }

    void tick();
    // Shutdown: the drive closed.
    void close();

    // The cached state, as the last refresh (and the ticks since) left it.
    bool disc_valid() const { return disc_valid_; }
    bool playing() const { return playing_; }
    bool paused() const { return paused_; }
    int32_t disc_length_ms() const { return disc_length_; }
    int32_t tracks() const { return tracks_; }
    int32_t track() const { return track_; }
    int32_t track_length_ms() const { return track_length_; }
    int32_t disc_position_ms() const { return disc_position_; }
    int32_t track_position_ms() const { return track_position_; }
    bool device_open() const { return device_open_; }
    int32_t refresh_counter() const { return refresh_counter_; }

  private:
    bool open_device();
    void reset_disc();
    // A track number brought into 1 ... tracks by whole turns of the disc.
    int32_t wrapped_track(int32_t n) const;

    CdDrive* drive_;
    bool device_open_ = false;
    int32_t open_retry_ = 0;
    int32_t refresh_counter_ = 0;
    bool disc_valid_ = false;
    int32_t disc_start_ = kDefaultStartMs;
    int32_t disc_length_ = kDefaultLengthMs;
    int32_t tracks_ = 1;
    int32_t track_ = 1;
    int32_t track_length_ = kDefaultLengthMs;
    int32_t disc_position_ = 0;
    int32_t track_position_ = 0;
    bool paused_ = false;
    bool playing_ = false;
};

// The running program's player, over the host's drive.
CdPlayer& cd_player();

}  // namespace kv
