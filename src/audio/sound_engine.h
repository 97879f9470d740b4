#pragma once
// The sound engine: up to 32 PCM sounds mixed in software into one stream of
// 16-bit stereo at 22050 Hz (mixer mode), or one compressed sound handed to
// the wave device in its own format (direct mode). The device is fed by
// polling: at every timer tick refill() requeues the buffers that the device
// has finished with. It is opened on demand and closed once everything has
// played out.
#include <array>
#include <cstdint>

#include "audio/audio_media.h"
#include "audio/channel_mix.h"
#include "platform/wave_out.h"

namespace kv {

class SoundEngine {
  public:
    static constexpr int kChannels = 32;
    static constexpr int kBlockFrames = 4096;
    static constexpr int kBlockBytes = kBlockFrames * 4;
    static constexpr int kLockOutTicks = 36;
    static constexpr int32_t kEndlessLoops = 0x40000000;
    static constexpr int kOutputRate = 22050;

    // `device` null: no wave device (every open fails).
    explicit SoundEngine(WaveOut* device = nullptr) : device_(device) {}
    ~SoundEngine();
    SoundEngine(const SoundEngine&) = delete;
    SoundEngine& operator=(const SoundEngine&) = delete;
    void set_device(WaveOut* device) { device_ = device; }

    void start(const Sound& sound, int32_t loops, bool restart, double volume, double balance,
               double speed);
    void stop(const Sound& sound);
    void stop_all();
    void pause(bool flag);
    void seek(double seconds);
    double position();
    // The step of each timer tick. `program_paused`: the Pause key holds the
    // program; buffers then go out silent and no channel advances.
    void refill(bool program_paused = false);

    bool paused() const { return paused_; }
    bool device_open() const { return open_; }
    bool playing(const Sound& sound) const;
    bool direct_mode() const { return direct_; }
    int32_t active_count() const { return active_; }
    int32_t lock_out() const { return lock_out_; }
    const MixChannel& channel(int i) const { return channels_[i]; }

  private:
    bool open_device(std::span<const uint8_t> format);
    void close_device();
    bool all_done();
    int choose_channel() const;
    MixChannel* channel_of(const SoundRecord* record);
    void start_mixer(const Sound& sound, int32_t loops, bool restart, double volume, double balance,
                     double speed);
    void start_direct(const Sound& sound, int32_t loops);
    void refill_mixer(bool program_paused);
    void refill_direct();
    void play_into(MixChannel& ch, int16_t* block);

    WaveOut* device_;
    bool open_ = false;
    bool direct_ = false;
    int32_t active_ = 0;
    bool paused_ = false;
    int32_t lock_out_ = -1;
    Sound current_;
    std::array<MixChannel, kChannels> channels_{};
    alignas(16) int16_t blocks_[WaveOut::kBuffers][kBlockFrames * 2] = {};

    const uint8_t* stream_ = nullptr;
    int64_t stream_left_ = 0;
    int32_t stream_loops_ = 1;
    int64_t stream_block_ = 1024;
    int64_t stream_rate_ = 22050;
    int64_t stream_buffer_ = 16384;
    double seek_base_ = 0;
};

// The runtime's one engine; its device is the sounds producer's device of
// the host's sound output.
SoundEngine& sound_engine();

}  // namespace kv
