#pragma once
// The headless wave device: it plays its queued buffers at the output rate
// in the host's time (virtual time in a normal headless run), so that done
// flags and positions behave as a real device's, at full speed and the same
// in every run. It can capture everything it played into a WAV file, 16-bit
// stereo at 22050 Hz, with silence where nothing played: the same program,
// events and start give the same file on every machine.
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/codecs/sound_codecs.h"
#include "platform/headless/headless_host.h"
#include "platform/result.h"
#include "platform/wave_out.h"

namespace kv {

class HeadlessWaveOut final : public WaveOut {
  public:
    static constexpr int32_t kCaptureRate = 22050;

    explicit HeadlessWaveOut(HeadlessClock& clock) : clock_(clock) {}
    ~HeadlessWaveOut() override;

    // Captures into `path` from now on; fails when the file cannot be written.
    Result<void> capture_to(const std::string& path);
    // Ends the capture: silence up to the present, then the file is complete.
    void finish_capture();

    bool open(std::span<const uint8_t> format) override;
    void close() override;
    bool is_open() const override { return open_; }
    bool write(int slot, std::span<const uint8_t> bytes) override;
    bool done(int slot) override;
    void pause() override;
    void restart() override;
    void reset() override;
    uint64_t position() override;

  private:
    struct Queued {
        int slot;
        std::vector<int16_t> samples;  // interleaved, in the device's format
        size_t next = 0;               // first sample not yet played
    };
    // Plays what the time since the last call allows.
    void advance();
    void set_base();
    void capture(uint64_t frame_time, const int16_t* frame);
    void capture_silence_until(uint64_t index);

    HeadlessClock& clock_;
    bool open_ = false;
    bool paused_ = false;
    PcmFormat format_;
    bool wide_ = true;
    std::unique_ptr<StreamDecoder> decoder_;
    std::deque<Queued> queue_;
    bool busy_[kBuffers] = {};
    // Device time: frames of the device's clock since the open, which stands
    // still while paused; base_us_ is the host time of frame base_frames_.
    uint64_t base_us_ = 0;
    uint64_t base_frames_ = 0;
    uint64_t time_frames_ = 0;
    uint64_t position_ = 0;
    uint64_t capture_base_ = 0;  // capture frame of base_frames_

    std::FILE* capture_file_ = nullptr;
    uint64_t captured_ = 0;  // capture frames written
};

}  // namespace kv
