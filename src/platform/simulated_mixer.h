#pragma once
// A mixer without hardware, for tests (`kovra run --mixer FILE`): devices,
// lines, controls and values described by a JSON file,
//
//   {"devices": [{"name": ..., "destinations": [LINE, ...]}, ...]}
//   LINE    = {"name": ..., "type": component type, "channels": n,
//              "controls": [CONTROL, ...], "sources": [LINE, ...]}
//   CONTROL = {"name": ..., "type": control type, "min": ..., "max": ...,
//              "steps": ..., "uniform": false, "items": [names],
//              "values": [raw values: channels x items, or items when uniform]}
//
// (sources have no sources of their own). Writes change the values in
// memory for the rest of the run.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mixer_devices.h"
#include "platform/result.h"

namespace kv {

struct SimulatedMixerControl {
    MixerControl control;
    std::vector<int64_t> values;  // channels x items, or items when uniform
};

struct SimulatedMixerLine {
    MixerLine line;  // its sources too (their controls are in `sources` below)
    std::vector<SimulatedMixerControl> controls;
    std::vector<SimulatedMixerLine> sources;
};

struct SimulatedMixerDevice {
    std::string name;
    std::vector<SimulatedMixerLine> destinations;
};

using SimulatedMixerSetup = std::vector<SimulatedMixerDevice>;

// The file's text read into devices ("line L, column C: reason" or "what:
// reason" where the text is JSON but not a mixer).
Result<SimulatedMixerSetup> parse_mixer_setup(std::string_view json);
// The same read from a file ("FILE: reason" on failure).
Result<SimulatedMixerSetup> read_mixer_setup(const std::string& path);

class SimulatedMixer final : public MixerDevices {
  public:
    explicit SimulatedMixer(SimulatedMixerSetup devices) : devices_(std::move(devices)) {}

    std::vector<std::string> devices() override;
    bool open(size_t index) override;
    void close() override { open_ = nullptr; }
    std::vector<MixerLine> destinations() override;
    std::vector<MixerControl> controls(uint32_t line_id) override;
    bool read(uint32_t control_id, bool uniform, std::span<int64_t> values) override;
    bool write(uint32_t control_id, bool uniform, std::span<const int64_t> values) override;

  private:
    SimulatedMixerControl* find_control(uint32_t id);

    SimulatedMixerSetup devices_;
    SimulatedMixerDevice* open_ = nullptr;
};

}  // namespace kv
