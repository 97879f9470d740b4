#pragma once
// The desktop wave device on SDL2 audio. Buffers go into SDL's queue of the
// opened device (no callback of ours, no thread of ours); a buffer is done
// once the device has taken all its bytes from the queue, so the engine's
// polling works as on any device. A missing or busy audio device makes the
// open fail at once.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/codecs/sound_codecs.h"
#include "platform/wave_out.h"

namespace kv {

class SdlWaveOut final : public WaveOut {
  public:
    // `no_device`, when given, is called after an open that failed because
    // the system has no audio device that SDL can open.
    explicit SdlWaveOut(void (*no_device)() = nullptr) : no_device_(no_device) {}
    ~SdlWaveOut() override;
    SdlWaveOut(const SdlWaveOut&) = delete;
    SdlWaveOut& operator=(const SdlWaveOut&) = delete;

    bool open(std::span<const uint8_t> format) override;
    void close() override;
    bool is_open() const override { return device_ != 0; }
    bool write(int slot, std::span<const uint8_t> bytes) override;
    bool done(int slot) override;
    void pause() override;
    void restart() override;
    void reset() override;
    uint64_t position() override;

  private:
    uint64_t consumed() const;

    void (*no_device_)();
    uint32_t device_ = 0;  // SDL's audio device ID; 0: closed
    bool audio_started_ = false;
    int32_t frame_bytes_ = 4;
    std::unique_ptr<StreamDecoder> decoder_;
    std::vector<int16_t> decoded_;
    uint64_t queued_ = 0;  // bytes queued since the open or the last reset
    uint64_t slot_end_[kBuffers] = {};
    bool busy_[kBuffers] = {};
};

}  // namespace kv
