#pragma once
// A CD drive without hardware, for tests and for machines without a drive
// (`kovra run --cd DISC`): a disc described by its track lengths, whose
// state moves with the run's clock (virtual time in headless runs). Playing
// advances the position until the end of the disc; the door opens and closes
// on request, and closing puts the disc back at once. The tracks sound as
// silence, so nothing reaches the sound output.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cd_drive.h"
#include "platform/clock.h"
#include "platform/result.h"

namespace kv {

// A disc description: one line per track with its length in seconds
// (decimals allowed); blank lines and lines whose first visible character is
// `#` are skipped. At least one track, at most 99, the disc at most 24 hours.
Result<std::vector<uint32_t>> parse_cd_disc(std::string_view text);
// The same read from a file ("FILE: reason" on failure).
Result<std::vector<uint32_t>> read_cd_disc(const std::string& path);

class SimulatedCdDrive final : public CdDrive {
  public:
    // Where the first track starts, as on audio discs.
    static constexpr uint32_t kStartMs = 2000;

    SimulatedCdDrive(Clock& clock, std::vector<uint32_t> track_ms);

    bool open() override { return true; }
    void close() override {}
    std::optional<CdMode> mode() override;
    std::optional<CdDisc> disc() override;
    std::optional<uint32_t> track_length_ms(uint32_t track) override;
    std::optional<uint32_t> disc_position_ms() override;
    std::optional<CdPlace> track_position() override;
    bool play(CdPlace from) override;
    bool seek(CdPlace to) override;
    bool play_disc(uint32_t from_ms) override;
    bool seek_disc(uint32_t to_ms) override;
    bool resume() override;
    void pause() override;
    void stop() override;
    void set_door(bool open) override;

  private:
    // Brings the position up to the clock; playing stops at the disc's end.
    void advance();
    uint64_t end_ms() const { return track_start_.back(); }
    std::optional<uint64_t> place_ms(CdPlace place) const;
    bool go(uint64_t to_ms, bool playing);

    Clock& clock_;
    std::vector<uint32_t> track_ms_;
    // Where each track starts, and after the last one the disc's end.
    std::vector<uint64_t> track_start_;
    bool door_open_ = false;
    CdMode mode_ = CdMode::stopped;
    uint64_t position_ms_ = kStartMs;
    uint64_t since_ms_ = 0;  // the clock when the position was last brought up
};

}  // namespace kv
