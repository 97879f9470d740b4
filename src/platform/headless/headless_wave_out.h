#pragma once
// The headless wave device of one producer: it plays its queued buffers at
// their format's rate in the host's time (virtual time in a normal headless
// run), so that done flags and positions behave as a real device's, at full
// speed and the same in every run. Every frame it plays goes to its capture
// sink (the headless sound output's mix) as the frames of 22050 Hz stereo
// that it covers: frame i of the capture is 1/22050 s after the run's start.
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <vector>

#include "platform/codecs/sound_codecs.h"
#include "platform/headless/headless_host.h"
#include "platform/wave_out.h"

namespace kv {

// Where the headless devices' frames meet.
class CaptureSink {
  public:
    static constexpr int32_t kRate = 22050;
    virtual ~CaptureSink() = default;
    // Adds one stereo frame to capture frame `index`.
    virtual void add(uint64_t index, int16_t left, int16_t right) = 0;
    // Called after each call a producer makes on a device: the sink may then
    // bring every device to the present (advance) and write out the frames
    // that none of them can still add to.
    virtual void settle() = 0;
};

class HeadlessWaveOut final : public WaveOut {
  public:
    static constexpr uint64_t kNoFrame = std::numeric_limits<uint64_t>::max();

    // `sink` null: what is played is heard by nobody.
    explicit HeadlessWaveOut(HeadlessClock& clock, CaptureSink* sink = nullptr)
        : clock_(clock), sink_(sink) {}

    // Plays what the time since the last call allows.
    void advance();
    // The first capture frame that this device may still add to (kNoFrame
    // while closed or paused: an open or restart starts at the present).
    uint64_t capture_horizon() const;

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
    void set_base();
    void capture(uint64_t frame_time, const int16_t* frame);
    void settle() {
        if (sink_) sink_->settle();
    }

    HeadlessClock& clock_;
    CaptureSink* sink_;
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
    uint64_t captured_ = 0;      // capture frames this device has added to
};

}  // namespace kv
