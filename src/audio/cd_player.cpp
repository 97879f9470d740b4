/*
 * Keeps a cached picture of the CD drive and turns the program's commands into drive calls.
 * Queries and most commands go through refresh(), which asks the drive only when refresh_counter_
 * has run down to 0 or below. Commands that move or pause the disc then set the counter to 0, so
 * the next query sees their effect. tick() has to run regularly: it counts the cache down, moves
 * the positions of a playing disc in between and closes an idle drive. Positions are kept from the
 * start of the disc's music, while the drive's own disc times include disc_start_.
 */
#include "audio/cd_player.h"

#include <algorithm>
#include <cmath>

#include "platform/host.h"

namespace kv {

namespace {

// Milliseconds from seconds, rounded to the nearest (ties to even), held
// inside the player's range so that nothing overflows.
int64_t rounded_ms(double seconds) {
    const double ms = std::nearbyint(seconds * 1000);
    // Converting a NaN or an out-of-range double to an integer is undefined, so both limits are
    // tested before the cast. The comparison is negated because a NaN fails every comparison.
    if (!(ms > -4.0e12)) return -4000000000000;  // also a NaN
    if (ms > 4.0e12) return 4000000000000;
    return static_cast<int64_t>(ms);
}

// Compares in 64 bits, so a value above the int32_t range gives `most` instead of turning
// negative. `most` must not be negative.
int32_t capped(uint32_t value, int32_t most) {
    return static_cast<int32_t>(std::min<uint64_t>(value, static_cast<uint64_t>(most)));
}

// Counters keep counting down while nothing refreshes them; they stop far
// below every value that matters, so they never overflow.
void count_down(int32_t& counter) {
    if (counter > -1000000) --counter;
}

}  // namespace

// The same drive leaves the cache alone, which lets cd_player() call this on every access.
void CdPlayer::use_drive(CdDrive& drive) {
    if (drive_ != &drive) *this = CdPlayer(drive);
}

// Leaves disc_valid_ and the device's state alone; those are up to the caller.
void CdPlayer::reset_disc() {
    disc_start_ = kDefaultStartMs;
    disc_length_ = kDefaultLengthMs;
    tracks_ = 1;
    track_ = 1;
    track_length_ = kDefaultLengthMs;
    disc_position_ = 0;
    track_position_ = 0;
    paused_ = false;
    playing_ = false;
}

bool CdPlayer::open_device() {
    if (device_open_) return true;
    // Only tick() counts this down, so after a failed open the drive is left alone until 54 ticks
    // have passed.
    if (open_retry_ > 0) return false;
    if (!drive_->open()) {
        open_retry_ = kOpenRetryTicks;
        return false;
    }
    device_open_ = true;
    return true;
}

bool CdPlayer::refresh() {
    if (refresh_counter_ > 0) return true;
    if (!disc_valid_) reset_disc();
    // Cleared before the drive is opened, so that a failure leaves a disc that stands still at 0.
    disc_position_ = 0;
    track_position_ = 0;
    paused_ = false;
    playing_ = false;
    if (!open_device()) return false;
    // Set before any question, so a drive that leaves some unanswered is not asked again at every
    // query.
    refresh_counter_ = kFreshTicks;

    if (std::optional<uint32_t> at = drive_->disc_position_ms())
        disc_position_ = std::max<int64_t>(0, int64_t{capped(*at, kMaxMs)} - disc_start_);
    if (std::optional<CdMode> mode = drive_->mode()) {
        switch (*mode) {
            case CdMode::not_ready:
            case CdMode::door_open:
                reset_disc();
                disc_valid_ = false;
                return false;
            case CdMode::playing: playing_ = true; break;
            case CdMode::paused: paused_ = true; break;
            // A drive that stands still away from the start counts as paused, so toggle_pause()
            // can resume it. After stop() the disc is back near 0 and counts as stopped.
            case CdMode::stopped:
            case CdMode::seeking: paused_ = disc_position_ > 800; break;
        }
    }
    // The disc's own data are read once, at the first refresh that finds it usable, and kept until
    // disc_valid_ is cleared.
    if (!disc_valid_) {
        disc_valid_ = true;
        if (std::optional<CdDisc> disc = drive_->disc()) {
            if (disc->start_ms > 0) {
                const int32_t old_start = disc_start_;
                disc_start_ = capped(disc->start_ms, kMaxMs);
                // The position was worked out with the old start, so that is added back first:
                // 62000 from the drive gave 60000 with a start of 2000, and a real start of 2500
                // makes it 59500.
                disc_position_ =
                    static_cast<int32_t>(std::max<int64_t>(0, int64_t{disc_position_} + old_start -
                                                                  disc_start_));
            }
            if (disc->length_ms > 0) disc_length_ = capped(disc->length_ms, kMaxMs);
            if (disc->tracks > 0) tracks_ = capped(disc->tracks, kMaxTracks);
        }
        // No real track is 0, so the comparison below sees a change and reads the track's length.
        track_ = 0;  // read below
    }
    if (std::optional<CdPlace> place = drive_->track_position()) {
        const uint64_t frames = place->frame;
        // The part below a second is rounded to the nearest millisecond, then the whole seconds
        // are added: 100 frames, at 75 to the second, give 333 + 1000 = 1333 ms.
        const uint64_t ms = ((frames % kCdFramesPerSecond) * 1000 + 37) / kCdFramesPerSecond +
                            frames / kCdFramesPerSecond * 1000;
        const int32_t old_position = track_position_;
        const int32_t position = capped(static_cast<uint32_t>(std::min<uint64_t>(ms, kMaxMs)), kMaxMs);
        int64_t t = place->track;
        if (t == 0 || t > tracks_) t = 1;
        // A drive that reports the next track while the position still reads
        // as the end of the current one stays on the current track.
        if (t == int64_t{track_} + 1 && t > 1 && position > 5000 && position > old_position - 4000 &&
            position > track_length_ - 10000)
            t = t - 1;
        track_position_ = position;
        if (t != track_) {
            track_ = static_cast<int32_t>(t);
            if (std::optional<uint32_t> length = drive_->track_length_ms(static_cast<uint32_t>(t));
                length && *length > 0)
                track_length_ = capped(*length, kMaxMs);
        }
    }
    // The track's length is limited first, because the next line limits the position by it.
    track_length_ = std::min(track_length_, disc_length_);
    track_position_ = std::min(track_position_, track_length_);
    disc_position_ = std::min(disc_position_, disc_length_);
    return true;
}

int32_t CdPlayer::wrapped_track(int32_t n) const {
    if (tracks_ <= 0) return n;
    const int64_t t = tracks_;
    // The second remainder lifts negative values: with 12 tracks, 13 gives 1 and 0 gives 12. The
    // 64-bit arithmetic keeps n - 1 from overflowing at the lowest n.
    return static_cast<int32_t>(((int64_t{n} - 1) % t + t) % t + 1);
}

void CdPlayer::play_track(int32_t n) {
    if (!refresh()) return;
    drive_->play({.track = static_cast<uint32_t>(wrapped_track(n)), .frame = 0});
    refresh_counter_ = 0;
}

void CdPlayer::stop() {
    if (!refresh() || (!playing_ && !paused_)) return;
    drive_->stop();
    // The target is in the drive's own time, so the start is where the position reads 0.
    drive_->seek_disc(static_cast<uint32_t>(disc_start_));
    refresh_counter_ = 0;
}

void CdPlayer::toggle_pause() {
    refresh();
    if (playing_)
        drive_->pause();
    else if (paused_)
        drive_->resume();
    refresh_counter_ = 0;
}

void CdPlayer::set_paused(bool paused) {
    refresh();
    // The refresh inside toggle_pause() finds the cache still fresh, so both decide on the same
    // state.
    if (paused != paused_) toggle_pause();
}

void CdPlayer::set_disc_position(double seconds) {
    const bool usable = refresh();
    int64_t m = rounded_ms(seconds);
    // Wraps in both directions: on a disc of 3600000 ms, -10 seconds becomes 3590000.
    if (disc_length_ > 0) m = (m % disc_length_ + disc_length_) % disc_length_;
    m += disc_start_;
    if (usable) {
        const uint32_t target = static_cast<uint32_t>(std::clamp<int64_t>(m, 0, UINT32_MAX));
        if (playing_)
            drive_->play_disc(target);
        else
            drive_->seek_disc(target);
    }
    refresh_counter_ = 0;
}

void CdPlayer::go_to_track(int32_t n) {
    const bool usable = refresh();
    const CdPlace place{.track = static_cast<uint32_t>(wrapped_track(n)), .frame = 0};
    if (usable) {
        if (playing_)
            drive_->play(place);
        else
            drive_->seek(place);
    }
    refresh_counter_ = 0;
}

void CdPlayer::set_track_position(double seconds) {
    const bool usable = refresh();
    // The inner max keeps the upper limit from falling below 0, which std::clamp does not allow.
    const int64_t m = std::clamp<int64_t>(rounded_ms(seconds), 0, std::max(0, track_length_ - 1));
    // Whole seconds, then the rest in frames, rounded to the nearest.
    const uint32_t frame =
        static_cast<uint32_t>(m / 1000 * kCdFramesPerSecond + ((m % 1000) * 3 + 20) / 40);
    // track_ is still 0 when the drive has not told its place on a new disc.
    const CdPlace place{.track = static_cast<uint32_t>(std::max(1, track_)), .frame = frame};
    if (usable) {
        if (playing_)
            drive_->play(place);
        else
            drive_->seek(place);
    }
    refresh_counter_ = 0;
}

void CdPlayer::set_door(bool open) {
    if (open_device()) drive_->set_door(open);
}

void CdPlayer::tick() {
    const int32_t before = refresh_counter_;
    count_down(open_retry_);
    count_down(refresh_counter_);
    // Tests the value from before the countdown: from 18 it is -29 on the 48th tick. After a
    // command has set the counter to 0, this comes on the 30th.
    if (before == kCloseAtCounter && device_open_) {
        drive_->close();
        device_open_ = false;
        disc_valid_ = false;
    }
    // The positions advance on 16 ticks after a refresh, 880 ms in all, then wait for the next
    // one.
    if (device_open_ && playing_ && refresh_counter_ > 1) {
        disc_position_ = std::min(disc_position_ + kTickMs, disc_length_);
        track_position_ = std::min(track_position_ + kTickMs, track_length_);
    }
}

void CdPlayer::close() {
    if (device_open_) drive_->close();
    device_open_ = false;
    disc_valid_ = false;
    refresh_counter_ = 0;
}

CdPlayer& cd_player() {
    static CdPlayer player(host().cd_drive);
    player.use_drive(host().cd_drive);
    return player;
}

}  // namespace kv
