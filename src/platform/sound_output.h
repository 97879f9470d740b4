#pragma once
// The one output for everything that sounds. Several producers play at once
// through it: the sound engine's 32 channels, the music synthesiser and CD
// audio read digitally. Each producer has a wave device of its own here (the
// WaveOut interface: its own format, its three buffers and their done flags,
// pause, position), and the output mixes what they play into one stream:
// the system's audio, or the headless output and its captured file
// (--audio-out). A producer that plays alone sounds, and is captured, exactly
// as on a device of its own; where producers overlap their samples add,
// clamped to 16 bits.
//
//     WaveOut& engine_device = host().sound_output.producer(SoundProducer::sounds);
//     WaveOut& synthesiser = host().sound_output.producer(SoundProducer::music);
#include "platform/wave_out.h"

namespace kv {

enum class SoundProducer : int { sounds, music, cd_audio };
inline constexpr int kSoundProducers = 3;

class SoundOutput {
  public:
    virtual ~SoundOutput() = default;
    // The producer's own device; the same object for the whole run.
    virtual WaveOut& producer(SoundProducer which) = 0;
};

}  // namespace kv
