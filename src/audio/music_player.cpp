/*
 * Plays one music at a time through a MusicOut device, from a temporary file. Opening, looping and
 * seeking while playing go through toggle_pause, the one place that starts or pauses the device.
 * tick counts the lock-out down, acts on a completion notice and watches for a stall; both kinds
 * of end meet in end_handling, which stops the music or starts it over.
 */
#include "audio/music_player.h"

#include <algorithm>
#include <span>

#include "platform/host.h"
#include "platform/temporary_file.h"
#include "process/exit.h"

namespace kv {

namespace {

// A run that ends through exit_process without its shutdown (memory
// exhausted) still deletes the music's file.
void delete_file_at_exit() {
    music_player().stop();
}

}  // namespace

MusicPlayer::~MusicPlayer() {
    forget_file();
}

MusicOut& MusicPlayer::out() {
    return out_ ? *out_ : host().music;
}

void MusicPlayer::forget_file() {
    if (temp_file_.empty()) return;
    delete_temporary_file(temp_file_);
    temp_file_.clear();
}

void MusicPlayer::open_and_play(const MusicRecord& music, bool loop) {
    // A music asked for during the lock-out is dropped, not queued.
    if (retry_ >= 0) return;
    stop();
    Result<std::string> file = write_temporary_file(
        kFilePrefix, std::span(music.data, static_cast<size_t>(std::max(music.size, 0))));
    if (!file) {
        lock_out();
        return;
    }
    temp_file_ = std::move(*file);
    // The exit hook stops music_player() only, so other players do not register it.
    if (this == &music_player()) {
        static const bool registered = (on_exit(delete_file_at_exit), true);
        (void)registered;
    }
    device_ = out().open(temp_file_);
    if (device_ == 0) {
        forget_file();
        lock_out();
        return;
    }
    const uint32_t length = out().length_ms();
    // A length of 0 becomes 1, which keeps seek's upper limit, length_ - 1, from falling below 0.
    length_ = length == 0 ? 1 : static_cast<int32_t>(std::min<uint32_t>(length, kNoLength));
    open_ = true;
    const bool was_paused = paused_;
    // Marked paused so that seek only moves the device; the last toggle then starts it.
    paused_ = true;
    loop_ = loop;
    stall_ = kStallTicks;
    if (position_ > 0) seek(position_);
    if (!was_paused) toggle_pause();
}

void MusicPlayer::stop() {
    open_ = false;
    retry_ = -1;
    if (device_ != 0) {
        out().close();
        device_ = 0;
        length_ = kNoLength;
        position_ = 0;
    }
    forget_file();
}

void MusicPlayer::seek(int64_t ms) {
    position_ = static_cast<int32_t>(std::clamp<int64_t>(ms, 0, int64_t{length_} - 1));
    stall_ = kStallTicks;
    if (!open_) return;
    if (paused_) {
        out().seek(static_cast<uint32_t>(position_));
        return;
    }
    toggle_pause();
    out().seek(static_cast<uint32_t>(position_));
    toggle_pause();
}

void MusicPlayer::end_handling() {
    stall_ = kStallTicks;
    retry_ = -1;
    if (!open_) return;
    if (!loop_) {
        stop();
        return;
    }
    // Set without pausing the device, so seek(0) only moves and the toggle starts it again.
    paused_ = true;
    seek(0);
    toggle_pause();
}

void MusicPlayer::completion_notice(uint32_t device) {
    if (device == 0 || device != device_) return;  // a notice of a music closed since
    // A second notice before the next tick handles the first one's end now and stays pending
    // itself.
    if (end_pending_) end_handling();
    end_pending_ = true;
}

void MusicPlayer::toggle_pause() {
    stall_ = kStallTicks;
    paused_ = !paused_;
    if (!open_) return;
    retry_ = -1;
    if (paused_) {
        out().pause();
    } else if (!out().play()) {
        paused_ = true;
        lock_out();
    }
}

void MusicPlayer::set_paused(bool paused) {
    // A request cancels a waiting retry even when the state already matches.
    if (open_) retry_ = -1;
    if (paused != paused_) toggle_pause();
}

void MusicPlayer::tick() {
    // The counter stops at -1: every value below 0 means the same.
    if (retry_ >= 0) --retry_;
    if (end_pending_) {
        end_pending_ = false;
        end_handling();
    }
    if (!open_) return;
    int32_t now = position_;
    if (const std::optional<uint32_t> asked = out().position_ms())
        now = static_cast<int32_t>(std::min<uint32_t>(*asked, static_cast<uint32_t>(length_)));
    // With a length of 5000, positions up to 4980 reset the counter; standing at 4990 ends the
    // music once it drops below 0.
    if (paused_ || now <= length_ - kEndWindowMs || now != position_) {
        position_ = now;
        stall_ = kStallTicks;
    } else if (--stall_ < 0) {
        end_handling();
    }
    if (retry_ == 0 && paused_) toggle_pause();
}

MusicPlayer& music_player() {
    static MusicPlayer player;
    return player;
}

}  // namespace kv
