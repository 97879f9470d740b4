#pragma once
// The system's sound output on SDL2 audio: each producer plays through a
// stream of its own on the system's default audio device (an SdlWaveOut, in
// the producer's own format), and the system's sound server mixes the
// streams, as it mixes the sounds of every other program. A device that
// cannot be opened several times (a bare ALSA hardware device without
// mixing) plays the producer that opened it first; the others' opens fail,
// as on a busy device.
#include <array>

#include "platform/desktop/sdl_wave_out.h"
#include "platform/sound_output.h"

namespace kv {

class SdlSoundOutput final : public SoundOutput {
  public:
    // `no_device`: see SdlWaveOut.
    explicit SdlSoundOutput(void (*no_device)() = nullptr)
        : devices_{SdlWaveOut(no_device), SdlWaveOut(no_device), SdlWaveOut(no_device)} {}
    WaveOut& producer(SoundProducer which) override {
        return devices_[static_cast<int>(which)];
    }

  private:
    std::array<SdlWaveOut, kSoundProducers> devices_;
};

}  // namespace kv
