#pragma once
// A General MIDI synthesiser that renders into memory, driven by the
// sequencer (midi_player.h) without a thread of its own: the sequencer hands
// it the file's messages at their frames and asks for the frames between.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/result.h"

namespace kv {

class MidiSynth {
  public:
    virtual ~MidiSynth() = default;
    // A channel message: status | data 1 << 8 | data 2 << 16.
    virtual void message(uint32_t short_message) = 0;
    // A system exclusive message without F0 and the final F7.
    virtual void sysex(std::span<const uint8_t> body) = 0;
    // The next frames, 16-bit stereo interleaved.
    virtual void render(int16_t* frames, size_t count) = 0;
    // Every voice silent at once, every channel back to its defaults.
    virtual void reset() = 0;
};

// Makes the synthesiser for `rate` frames per second, or says why it cannot.
using MidiSynthMaker = Result<std::unique_ptr<MidiSynth>> (*)(int32_t rate);

// Where Debian's General MIDI soundfont is (fluid-soundfont-gm puts it there).
inline constexpr const char* kDefaultSoundfont = "/usr/share/sounds/sf2/default-GM.sf2";
// The soundfont the synthesiser loads: KOVRA_SOUNDFONT, else the default.
std::string general_midi_soundfont();
// FluidSynth with the General MIDI soundfont (the synthesiser module, loaded
// at its first use); fails when there is no soundfont or no module.
Result<std::unique_ptr<MidiSynth>> make_general_midi_synth(int32_t rate);

}  // namespace kv
