#pragma once
// The mixer elements' cursor: it walks down the host's mixers
// (platform/mixer_devices.h) from a device to one of its destination lines,
// optionally one of that destination's sources, one control of the selected
// line and, for a control with several items, one item. Values are
// normalised to 0 ... 1. The tables below a level are read again whenever
// that level changes; the device table is read at first use.
//
// Names are kept in the current code page, as the elements hand them over;
// the lists are names each ended by CR LF.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/mixer_devices.h"

namespace kv {

class MixerCursor {
  public:
    struct Line {
        std::string name;
        int32_t destination = -1;
        int32_t source = -1;        // -1 for a destination's own entry
        int32_t first_source = -1;  // destinations: where their sources start in the table
        uint32_t id = 0;
        uint32_t component_type = 0;
        int32_t channels = 1;
        int32_t connections = 0;  // destinations: their sources
    };
    struct Control {
        std::string name;
        uint32_t id = 0;
        uint32_t type = 0;
        int32_t steps = 0;
        int32_t channels = 1;
        int32_t items = 1;
        double minimum = 0;
        double maximum = 1;
        double range = 1;
        double step = 1;
        std::vector<std::string> item_names;
    };

    explicit MixerCursor(MixerDevices& devices) : devices_(&devices) {}
    // Another host's mixers: the cursor starts afresh on them.
    void use_devices(MixerDevices& devices);

    // Reads the device table if it is empty, then selects device 0.
    void first_use();

    void select_device_named(const std::string& name);
    void select_destination_named(const std::string& name);
    void select_source_named(const std::string& name);
    void select_line_of_type(uint32_t component_type);
    void select_control_named(const std::string& name);
    void select_control_of_type(uint32_t type);
    void select_item_named(const std::string& name);
    void select_channel(int32_t channel) { channel_ = channel; }

    double value();
    void set_value(double x);

    std::string device_list() const { return list_of(device_names_); }
    std::string destination_list() const { return list_of(destination_names_); }
    std::string source_list() const { return list_of(source_names_); }
    std::string control_list() const;
    std::string item_list() const { return list_of(item_names_); }
    // The selected line's component type, or -1.
    double line_type() const;
    // The selected control's type, or -1.
    double control_type() const;
    // The selected control's channels, or 0.
    int32_t channel_count() const;

    // Shutdown: the open device closed.
    void close();

    int32_t device() const { return device_; }
    int32_t destination() const { return destination_; }
    int32_t source() const { return source_; }
    int32_t line() const { return line_; }
    int32_t control() const { return control_; }
    int32_t item() const { return item_; }

  private:
    static std::string list_of(const std::vector<std::string>& names);
    void select_device(int32_t index);
    void select_destination(int32_t index);
    void select_source(int32_t index);
    void select_control(int32_t index);
    void clear_controls();
    void ensure_destination();
    // The control's raw values as 6.2 reads them, and where the selected one
    // lies in them; false when there is no valid control or item.
    bool selected(const Control*& control, bool& uniform, size_t& count) const;
    size_t selected_index(const Control& control, bool uniform) const;

    MixerDevices* devices_;
    std::vector<std::string> device_names_;
    std::vector<Line> lines_;
    std::vector<std::string> destination_names_;
    std::vector<std::string> source_names_;
    std::vector<Control> controls_;
    std::vector<std::string> item_names_;
    bool device_open_ = false;
    int32_t device_ = -1;
    int32_t destination_ = -1;
    int32_t source_ = -1;
    int32_t line_ = -1;
    int32_t control_ = -1;
    int32_t item_ = 0;
    int32_t channel_ = -1;
};

// The running program's cursor, over the host's mixers.
MixerCursor& mixer_cursor();

}  // namespace kv
