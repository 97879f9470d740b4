#pragma once
// The wave output device: a queue of up to three buffers that the device
// plays in order, polled by the sound engine at every timer tick. There is no
// callback: a buffer's done flag is set once the device has really played its
// bytes, and the engine refills it then.
//
// The format is a wave format header as sounds store it (tag, channels, rate,
// average bytes per second, block align, bits; a compressed format's extra
// bytes follow): PCM is played as it is, a compressed format is decoded by the
// device as its buffers arrive.
#include <cstddef>
#include <cstdint>
#include <span>

namespace kv {

class WaveOut {
  public:
    static constexpr int kBuffers = 3;

    virtual ~WaveOut() = default;
    // Opens the device for data in `format`; all buffers are done. False when
    // no device is there, it is busy, or it takes no such format (the device
    // then stays closed).
    virtual bool open(std::span<const uint8_t> format) = 0;
    // Stops at once and closes; a closed device reports every buffer done.
    virtual void close() = 0;
    virtual bool is_open() const = 0;
    // Queues `bytes` as buffer `slot` (0 ... 2) behind what is queued. The
    // bytes stay valid, unchanged, until the slot is done again. False when
    // the device does not take them (the slot stays done).
    virtual bool write(int slot, std::span<const uint8_t> bytes) = 0;
    virtual bool done(int slot) = 0;
    // Pause holds playback where it is; restart goes on from there.
    virtual void pause() = 0;
    virtual void restart() = 0;
    // Drops everything queued (every buffer done) and sets the position to 0.
    virtual void reset() = 0;
    // Samples (frames) played since the open or the last reset.
    virtual uint64_t position() = 0;
};

// The format header of PCM data (16 bytes).
struct PcmFormatHeader {
    uint8_t bytes[16];
};
PcmFormatHeader pcm_format_header(int32_t rate, int32_t channels, int32_t bits);

}  // namespace kv
