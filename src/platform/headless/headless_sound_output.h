#pragma once
// The headless sound output: one headless wave device per producer, all on
// the host's clock, and the capture mix that adds their frames into the one
// captured file (--audio-out). A capture frame is written once no device can
// still add to it; until then the sums wait in a short buffer. Where only one
// producer plays, the file holds its frames unchanged; where several play,
// their frames add, clamped to -32768 ... 32767; where none plays, silence.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless/headless_host.h"
#include "platform/headless/headless_wave_out.h"
#include "platform/headless/wav_capture.h"
#include "platform/result.h"
#include "platform/sound_output.h"

namespace kv {

class HeadlessSoundOutput final : public SoundOutput, private CaptureSink {
  public:
    explicit HeadlessSoundOutput(HeadlessClock& clock);
    ~HeadlessSoundOutput() override;
    HeadlessSoundOutput(const HeadlessSoundOutput&) = delete;
    HeadlessSoundOutput& operator=(const HeadlessSoundOutput&) = delete;

    WaveOut& producer(SoundProducer which) override { return device(which); }
    HeadlessWaveOut& device(SoundProducer which) { return devices_[static_cast<int>(which)]; }

    // Captures into `path` from now on, for at most `limit_seconds`; the
    // notice tells of a capture that ends early (the limit, a failed write).
    Result<void> capture_to(const std::string& path,
                            uint32_t limit_seconds = WavCapture::kDefaultLimitSeconds,
                            WavCapture::Notice notice = {});
    // Ends the capture: everything played and silence up to the present are
    // written, and the file is closed.
    void finish_capture();

  private:
    // Sums are written out once this many frames wait.
    static constexpr uint64_t kSettleFrames = 4096;

    void add(uint64_t index, int16_t left, int16_t right) override;
    void settle() override;
    // Writes the capture frames before `until`.
    void write_until(uint64_t until);
    uint64_t present_frame();

    HeadlessClock& clock_;
    std::array<HeadlessWaveOut, kSoundProducers> devices_;
    WavCapture file_;
    uint64_t written_ = 0;         // the first capture frame not yet written
    std::vector<int32_t> sums_;    // from written_ on, left and right
    std::vector<int16_t> frames_;  // the sums clamped, for the file
};

}  // namespace kv
