#pragma once
// The entry of the synthesiser module, kovra-fluidsynth.so: the only code
// that links FluidSynth. The executable reaches it through
// make_general_midi_synth (midi_synth.h), which loads the module at the first
// music that is rendered.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/midi_synth.h"

namespace kv {

// Changed whenever SynthModule or the types it passes change.
constexpr uint32_t kSynthModuleVersion = 1;

struct SynthModule {
    // A synthesiser at `rate` frames per second with the soundfont at
    // `soundfont` loaded; null, with `why` set, when it cannot be made.
    std::unique_ptr<MidiSynth> (*make)(const std::string& soundfont, int32_t rate,
                                       std::string& why);
};

}  // namespace kv

// Null when the module was built for another interface version.
extern "C" const kv::SynthModule* kovra_synth_module(uint32_t version);
