// A General MIDI synthesiser on FluidSynth, rendering into memory when asked:
// no audio driver, no MIDI driver and one core, so FluidSynth starts no
// thread, and the same messages give the same samples on every run. This is
// the module kovra-fluidsynth.so.
#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/synth_module.h"

namespace kv {

namespace {

// FluidSynth would print its warnings on stderr; the runtime says what matters itself.
void quiet_logs() {
    for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level)
        fluid_set_log_function(level, nullptr, nullptr);
}

class FluidSynth final : public MidiSynth {
  public:
    FluidSynth(fluid_settings_t* settings, fluid_synth_t* synth)
        : settings_(settings), synth_(synth) {}
    ~FluidSynth() override {
        delete_fluid_synth(synth_);
        delete_fluid_settings(settings_);
    }

    void message(uint32_t m) override {
        const int channel = m & 0xf;
        const int first = m >> 8 & 0x7f;
        const int second = m >> 16 & 0x7f;
        switch (m >> 4 & 0xf) {
            case 0x8:
                fluid_synth_noteoff(synth_, channel, first);
                break;
            case 0x9:
                if (second == 0)
                    fluid_synth_noteoff(synth_, channel, first);
                else
                    fluid_synth_noteon(synth_, channel, first, second);
                break;
            case 0xa:
                fluid_synth_key_pressure(synth_, channel, first, second);
                break;
            case 0xb:
                fluid_synth_cc(synth_, channel, first, second);
                break;
            case 0xc:
                fluid_synth_program_change(synth_, channel, first);
                break;
            case 0xd:
                fluid_synth_channel_pressure(synth_, channel, first);
                break;
            case 0xe:
                fluid_synth_pitch_bend(synth_, channel, first | second << 7);
                break;
            default:
                break;
        }
    }

    void sysex(std::span<const uint8_t> body) override {
        fluid_synth_sysex(synth_, reinterpret_cast<const char*>(body.data()),
                          static_cast<int>(body.size()), nullptr, nullptr, nullptr, 0);
    }

    void render(int16_t* frames, size_t count) override {
        left_.resize(count);
        right_.resize(count);
        if (count == 0) return;
        fluid_synth_write_float(synth_, static_cast<int>(count), left_.data(), 0, 1,
                                right_.data(), 0, 1);
        // Rounded, not dithered: FluidSynth's own 16-bit output adds noise
        // from the C library's random numbers.
        for (size_t i = 0; i < count; ++i) {
            frames[2 * i] = sample(left_[i]);
            frames[2 * i + 1] = sample(right_[i]);
        }
    }

    void reset() override { fluid_synth_system_reset(synth_); }

  private:
    static int16_t sample(float v) {
        const float scaled = std::nearbyint(v * 32767.0f);
        return static_cast<int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
    }

    fluid_settings_t* settings_;
    fluid_synth_t* synth_;
    std::vector<float> left_, right_;
};

std::unique_ptr<MidiSynth> make_fluidsynth(const std::string& soundfont, int32_t rate,
                                           std::string& why) {
    quiet_logs();
    fluid_settings_t* settings = new_fluid_settings();
    if (!settings) {
        why = "FluidSynth cannot start";
        return nullptr;
    }
    fluid_settings_setnum(settings, "synth.sample-rate", rate);
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    fluid_settings_setint(settings, "synth.threadsafe-api", 0);
    // FluidSynth's default of 0.2 leaves a melody far below the sounds beside it.
    fluid_settings_setnum(settings, "synth.gain", 0.5);
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (!synth) {
        delete_fluid_settings(settings);
        why = "FluidSynth cannot make a synthesiser";
        return nullptr;
    }
    if (fluid_synth_sfload(synth, soundfont.c_str(), 1) == FLUID_FAILED) {
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        why = soundfont + " is no soundfont FluidSynth can load";
        return nullptr;
    }
    return std::make_unique<FluidSynth>(settings, synth);
}

const SynthModule kModule{make_fluidsynth};

}  // namespace

}  // namespace kv

extern "C" const kv::SynthModule* kovra_synth_module(uint32_t version) {
    return version == kv::kSynthModuleVersion ? &kv::kModule : nullptr;
}
