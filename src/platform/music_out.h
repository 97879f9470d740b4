#pragma once
// The host's music player: one MIDI music at a time, from the bytes of a
// standard or RIFF MIDI file. The runtime keeps the player's state (loop,
// retry and stall counters) and polls this part at every timer tick; nothing
// here blocks. Times are milliseconds from the music's start.
#include <cstdint>
#include <optional>
#include <span>

namespace kv {

class MusicOut {
  public:
    virtual ~MusicOut() = default;
    // Opens the music, paused at 0; false when it cannot play here (no
    // synthesiser, a file the player refuses). The bytes are copied.
    virtual bool open(std::span<const uint8_t> midi) = 0;
    virtual void close() = 0;
    // Plays from the position; false when it cannot start.
    virtual bool play() = 0;
    virtual void pause() = 0;
    virtual void seek(uint32_t ms) = 0;
    // The position now; absent when the player cannot tell.
    virtual std::optional<uint32_t> position_ms() = 0;
    // The open music's length; 0 when unknown.
    virtual uint32_t length_ms() = 0;
    // True once for each time the music played to its end.
    virtual bool take_end() = 0;
};

// A host without music: nothing opens, so the music elements do nothing.
class NoMusicOut final : public MusicOut {
  public:
    bool open(std::span<const uint8_t>) override { return false; }
    void close() override {}
    bool play() override { return false; }
    void pause() override {}
    void seek(uint32_t) override {}
    std::optional<uint32_t> position_ms() override { return std::nullopt; }
    uint32_t length_ms() override { return 0; }
    bool take_end() override { return false; }
};

}  // namespace kv
