#pragma once
// The host's audio mixers as a hierarchy: devices, each with destination
// lines (speakers, recording), each with source lines (wave output,
// microphone); a line has controls (volume, mute, input selector), a control
// one value per channel and item. Values are the control's raw numbers
// between its minimum and maximum; the runtime normalises them to 0 ... 1.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kv {

struct MixerLine {
    std::string name;
    uint32_t id = 0;              // names the line to controls()
    uint32_t component_type = 0;  // what the line is, in the runtime's numbering
    int32_t channels = 1;
    std::vector<MixerLine> sources;  // a destination's source lines
};

struct MixerControl {
    std::string name;
    uint32_t id = 0;
    uint32_t type = 0;  // in the runtime's numbering (units in bits 16 ... 23)
    int32_t steps = 0;
    int32_t channels = 1;  // 1 for a control that is the same on every channel
    int32_t items = 1;     // more than 1 for a control with several items
    int64_t minimum = 0;
    int64_t maximum = 0;
    std::vector<std::string> item_names;
};

class MixerDevices {
  public:
    virtual ~MixerDevices() = default;
    // The devices' names; empty when there is no mixer.
    virtual std::vector<std::string> devices() = 0;
    // Opens device `index` (closing the one open before); false on failure.
    virtual bool open(size_t index) = 0;
    virtual void close() = 0;
    // The open device's destination lines, each with its sources.
    virtual std::vector<MixerLine> destinations() = 0;
    virtual std::vector<MixerControl> controls(uint32_t line_id) = 0;
    // A control's values: channel after channel, each channel's block of
    // items (just one block when `uniform`: the value every channel has);
    // false when the device refuses. Names are UTF-8.
    virtual bool read(uint32_t control_id, bool uniform, std::span<int64_t> values) = 0;
    virtual bool write(uint32_t control_id, bool uniform, std::span<const int64_t> values) = 0;
};

// A host without mixers: the mixer elements give empty lists, -1 and 0.
class NoMixerDevices final : public MixerDevices {
  public:
    std::vector<std::string> devices() override { return {}; }
    bool open(size_t) override { return false; }
    void close() override {}
    std::vector<MixerLine> destinations() override { return {}; }
    std::vector<MixerControl> controls(uint32_t) override { return {}; }
    bool read(uint32_t, bool, std::span<int64_t>) override { return false; }
    bool write(uint32_t, bool, std::span<const int64_t>) override { return false; }
};

}  // namespace kv
