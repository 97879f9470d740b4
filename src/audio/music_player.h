#pragma once
// The music player: one music at a time, played by the host's MIDI sequencer
// (platform/music_out.h) from a temporary file that holds the music's bytes.
// The player keeps the rules around the sequencer: a music started while the
// previous one was paused opens paused; a failed open or start locks the
// player out for 90 ticks (a failed start is retried once when the lock-out
// runs out); a loop plays again from the start when the sequencer reports
// the end; a music whose position stands still within 20 ms of its end for
// 72 ticks counts as ended even without that notice. The temporary file
// lives exactly as long as the music is open.
//
// Positions and lengths are milliseconds. Single-threaded: the sequencer's
// completion notice arrives as a message through the message loop.
#include <cstdint>
#include <string>

#include "audio/audio_media.h"
#include "platform/music_out.h"

namespace kv {

class MusicPlayer {
  public:
    static constexpr int32_t kNoLength = 86400000;  // also the longest length
    static constexpr int32_t kLockoutTicks = 90;
    static constexpr int32_t kStallTicks = 72;
    static constexpr int32_t kEndWindowMs = 20;

    // Null: the running host's sequencer.
    explicit MusicPlayer(MusicOut* out = nullptr) : out_(out) {}
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // Opens the music and plays it (or opens it paused, when the music
    // before was paused); refused during a lock-out.
    void open_and_play(const MusicRecord& music, bool loop);
    // Closes the music and deletes its temporary file; the position goes
    // back to 0 only when a music was open.
    void stop();
    // `music_stop`: the stop, and the pause left, so the next music plays at once.
    void stop_and_unpause() {
        stop();
        paused_ = false;
    }
    // Moves to `ms`, limited to the length; with no music open, the next
    // open starts there.
    void seek(int64_t ms);
    void toggle_pause();
    // `paused` as asked: toggles only when it differs.
    void set_paused(bool paused);
    // The sequencer's completion notice from device `device`.
    void completion_notice(uint32_t device);
    // One timer tick: the notice's end, the position poll and the stall rule,
    // the retry of a failed start.
    void tick();
    // The end of the run.
    void shutdown() { stop(); }

    bool is_open() const { return open_; }
    bool paused() const { return paused_; }
    bool looping() const { return loop_; }
    int32_t length_ms() const { return length_; }
    int32_t position_ms() const { return position_; }
    int32_t retry_counter() const { return retry_; }
    int32_t stall_counter() const { return stall_; }
    bool end_pending() const { return end_pending_; }
    uint32_t device() const { return device_; }
    // The temporary file of the open music; empty when none is held.
    const std::string& temporary_file() const { return temp_file_; }

    // The prefix of the temporary files' names.
    static constexpr const char* kFilePrefix = "KVR";

  private:
    MusicOut& out();
    void end_handling();
    void forget_file();
    void lock_out() { retry_ = kLockoutTicks; }

    MusicOut* out_;
    uint32_t device_ = 0;
    bool open_ = false;
    bool paused_ = false;
    bool loop_ = false;
    int32_t length_ = kNoLength;
    int32_t position_ = 0;
    int32_t retry_ = -1;
    int32_t stall_ = kStallTicks;
    bool end_pending_ = false;
    std::string temp_file_;
};

// The process's one music player.
MusicPlayer& music_player();

}  // namespace kv
