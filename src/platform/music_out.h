#pragma once
// The host's MIDI sequencer: one music at a time, played from a standard or
// RIFF MIDI file. The runtime keeps the player's rules (loop, retry and stall
// counters, audio/music_player.h) and polls this part at every timer tick;
// nothing here blocks. Times are milliseconds from the music's start.
//
// A play that reaches the end stops there (the position stands at the
// length) and posts a MusicDoneMessage with the device's number to the
// host's message queue, as a sequencer's completion notice arrives as a
// window message.
#include <cstdint>
#include <optional>
#include <string>

namespace kv {

class MusicOut {
  public:
    virtual ~MusicOut() = default;
    // Opens the MIDI file at the host path, paused at 0, closing a music
    // still open. The device's number (never 0, a new one at every open), or
    // 0 when it cannot play here: no synthesiser, no sound device, a file
    // that is no MIDI file.
    virtual uint32_t open(const std::string& path) = 0;
    virtual void close() = 0;
    // Plays from the position; false when it cannot start.
    virtual bool play() = 0;
    virtual void pause() = 0;
    // Moves to `ms` (at most the length) and stands paused there.
    virtual void seek(uint32_t ms) = 0;
    // The position now; absent when no music is open. Asking also keeps the
    // output fed and notices the end.
    virtual std::optional<uint32_t> position_ms() = 0;
    // The open music's length; 0 when none is open.
    virtual uint32_t length_ms() = 0;
};

}  // namespace kv
