#pragma once
// The host's audio CD drive. The runtime caches what it reads here and
// refreshes it every few ticks; every call may take as long as the drive
// needs. Disc positions are milliseconds on the disc, counted from its very
// beginning (the first track starts at CdDisc::start_ms, 2 seconds on audio
// discs); places in a track are a track number (from 1) and frames into it
// (75 frames a second), as a drive addresses them.
#include <cstdint>
#include <optional>

namespace kv {

enum class CdMode : uint8_t { not_ready, door_open, stopped, seeking, playing, paused };

// What the drive knows about the disc in it; 0 where it cannot tell.
struct CdDisc {
    uint32_t start_ms = 0;   // where the first track starts
    uint32_t length_ms = 0;  // the whole disc, from the first track
    uint32_t tracks = 0;
};

inline constexpr uint32_t kCdFramesPerSecond = 75;

struct CdPlace {
    uint32_t track = 1;
    uint32_t frame = 0;  // into the track
};

class CdDrive {
  public:
    virtual ~CdDrive() = default;
    // Opens the drive (kept open until close); false when there is none.
    // Closing leaves the drive as it is (a disc that plays goes on).
    virtual bool open() = 0;
    virtual void close() = 0;
    // Absent when the drive does not answer.
    virtual std::optional<CdMode> mode() = 0;
    // Absent when there is no readable disc.
    virtual std::optional<CdDisc> disc() = 0;
    virtual std::optional<uint32_t> track_length_ms(uint32_t track) = 0;
    // Where the drive is: on the disc, and in its track.
    virtual std::optional<uint32_t> disc_position_ms() = 0;
    virtual std::optional<CdPlace> track_position() = 0;
    // Plays from, or moves without playing to, a place on the disc; playing
    // goes on to the end of the disc. False when the drive refuses.
    virtual bool play(CdPlace from) = 0;
    virtual bool seek(CdPlace to) = 0;
    virtual bool play_disc(uint32_t from_ms) = 0;
    virtual bool seek_disc(uint32_t to_ms) = 0;
    // Plays on from where the drive stands.
    virtual bool resume() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    // Opens or closes the door; does not wait for it.
    virtual void set_door(bool open) = 0;
};

// A host without a CD drive: it never opens, so the CD elements give their
// defaults. (Tests derive from it to count what the player asks.)
class NoCdDrive : public CdDrive {
  public:
    bool open() override { return false; }
    void close() override {}
    std::optional<CdMode> mode() override { return std::nullopt; }
    std::optional<CdDisc> disc() override { return std::nullopt; }
    std::optional<uint32_t> track_length_ms(uint32_t) override { return std::nullopt; }
    std::optional<uint32_t> disc_position_ms() override { return std::nullopt; }
    std::optional<CdPlace> track_position() override { return std::nullopt; }
    bool play(CdPlace) override { return false; }
    bool seek(CdPlace) override { return false; }
    bool play_disc(uint32_t) override { return false; }
    bool seek_disc(uint32_t) override { return false; }
    bool resume() override { return false; }
    void pause() override {}
    void stop() override {}
    void set_door(bool) override {}
};

}  // namespace kv
