#pragma once
// The system's audio mixers on the desktop: ALSA's sound cards, reached
// through the mixer module (kovra-alsa.so, alsa/alsa_mixer.cpp), which is
// loaded the first time a program asks for its mixers. A module that cannot
// be loaded is one line on stderr, and the mixers are then none.
#include <memory>

#include "platform/mixer_devices.h"

namespace kv {

// Changed whenever the module's table or the types it passes change.
constexpr uint32_t kMixerModuleVersion = 1;

struct MixerModule {
    // The cards' mixers: every card as a device, its playback and capture
    // sides as destinations and its simple elements as their sources.
    std::unique_ptr<MixerDevices> (*make_mixers)();
};

class SystemMixers final : public MixerDevices {
  public:
    std::vector<std::string> devices() override { return mixers().devices(); }
    bool open(size_t index) override { return mixers().open(index); }
    void close() override { mixers().close(); }
    std::vector<MixerLine> destinations() override { return mixers().destinations(); }
    std::vector<MixerControl> controls(uint32_t line_id) override {
        return mixers().controls(line_id);
    }
    bool read(uint32_t control_id, bool uniform, std::span<int64_t> values) override {
        return mixers().read(control_id, uniform, values);
    }
    bool write(uint32_t control_id, bool uniform, std::span<const int64_t> values) override {
        return mixers().write(control_id, uniform, values);
    }

  private:
    MixerDevices& mixers();

    std::unique_ptr<MixerDevices> loaded_;
    NoMixerDevices none_;
    bool tried_ = false;
};

}  // namespace kv

// Null when the module was built for another interface version.
extern "C" const kv::MixerModule* kovra_alsa_module(uint32_t version);
