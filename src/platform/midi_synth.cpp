/*
 * Finds the soundfont and has the loadable synthesiser module build a synthesiser from it, turning
 * each failure into a message that says what is wrong.
 */
#include "platform/midi_synth.h"

#include <sys/stat.h>

#include <cstdlib>

#include "platform/library_module.h"
#include "platform/synth_module.h"

namespace kv {

std::string general_midi_soundfont() {
    const char* chosen = std::getenv("KOVRA_SOUNDFONT");
    // A variable set to nothing counts as not set.
    return chosen && *chosen ? chosen : kDefaultSoundfont;
}

Result<std::unique_ptr<MidiSynth>> make_general_midi_synth(int32_t rate) {
    const std::string soundfont = general_midi_soundfont();
    struct stat st;
    // Checked before the module is loaded, so a missing soundfont gets its own message. stat()
    // follows links, so a link to a regular file will do.
    if (stat(soundfont.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return failure("no General MIDI soundfont at " + soundfont +
                       " (install fluid-soundfont-gm, or set KOVRA_SOUNDFONT to a .sf2 file)");
    Result<const SynthModule*> module =
        load_module<SynthModule>("fluidsynth", "kovra_synth_module", kSynthModuleVersion);
    if (!module)
        return failure("the synthesiser module " + module_file_name("fluidsynth") +
                       " could not be loaded: " + module.error() + " (reinstall kovra)");
    std::string why;
    std::unique_ptr<MidiSynth> synth = (*module)->make(soundfont, rate, why);
    if (!synth) return failure(why);
    return synth;
}

}  // namespace kv
