#include "tools/pack_modules.h"

#include <array>
#include <set>
#include <string_view>

#include "platform/bytes.h"
#include "platform/library_module.h"

namespace kv {

namespace {

constexpr uint16_t kMpegLayer3 = 85;

// The elements that call for a module: its work is done only when one of
// them runs.
struct ModuleElements {
    std::string_view module;
    std::array<std::string_view, 9> elements;  // empty names are unused
};
constexpr ModuleElements kCalledBy[] = {
    {"text", {"textout", ""}},                 // graphic text
    {"jpeg", {"file_picture", "file_sprite"}},  // pictures read from files
    {"mp3", {"file_sound", ""}},               // sounds read from files
    {"wav-codecs", {"file_sound", ""}},
    {"png", {"", ""}},                         // screenshots only
    {"fluidsynth", {"music_play", "music_loop"}},  // music rendered
    // The system's mixers: every mixer element reads the device table first.
    {"alsa",
     {"mixer_device", "mixer_dest", "mixer_source", "mixer_line", "mixer_control",
      "mixer_control_type", "mixer_value", "mixer_item", "mixer_channel"}},
};

// The sounds of the image that only a codec module plays: MPEG layer 3
// (the MP3 module) and the other compressed formats (the WAV codecs).
void sound_formats(const ProgramImage& image, bool& mp3, bool& other) {
    for (uint32_t i = 0; i < image.count(kChunkSound); ++i) {
        const std::span<const uint8_t> r = image.record(kChunkSound, i);
        if (r.size() < 10) continue;
        const uint16_t format = load_u16(r.data() + 8);
        mp3 |= format == kMpegLayer3;
        other |= format != 1 && format != kMpegLayer3;
    }
}

}  // namespace

std::vector<ChosenModule> modules_for_program(const ProgramImage& image) {
    std::set<std::string_view> used;
    for (uint32_t i = 0; i < image.count(kChunkImport); ++i)
        used.insert(image.import_name(i));
    bool mp3_sounds = false, other_sounds = false;
    sound_formats(image, mp3_sounds, other_sounds);

    std::vector<ChosenModule> chosen;
    for (std::string_view name : module_names()) {
        const ModuleElements* known = nullptr;
        for (const ModuleElements& m : kCalledBy)
            if (m.module == name) known = &m;
        if (!known) {
            chosen.push_back({std::string(name), name == "desktop" ? "the window" : "always"});
            continue;
        }
        std::string why;
        for (std::string_view element : known->elements)
            if (!element.empty() && used.count(element))
                why += (why.empty() ? "" : ", ") + std::string(element);
        if (name == "mp3" && mp3_sounds) why += (why.empty() ? "" : ", ") + std::string("an MP3 sound");
        if (name == "wav-codecs" && other_sounds)
            why += (why.empty() ? "" : ", ") + std::string("a compressed sound");
        if (!why.empty()) chosen.push_back({std::string(name), why});
    }
    return chosen;
}

}  // namespace kv
