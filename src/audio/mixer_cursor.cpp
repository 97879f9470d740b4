/*
 * Keeps one selection over the host's mixers and reads or writes the value it points at. Each
 * selection clears every level beneath it and fills in defaults: a device opens on its first
 * destination, a destination on its own line, and a line on its first control. The device table
 * must come first, so the selecting and value methods begin with first_use(). value() and
 * set_value() share selected() and selected_index() to find their number in the array exchanged
 * with the device. The channel stands apart from the walk: changing another level leaves it as it
 * was.
 */
#include "audio/mixer_cursor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/host.h"
#include "process/code_page.h"
#include "process/language.h"

namespace kv {

namespace {

// Two separate fields of a control's type. The class mask takes the whole top byte, so 0x70010001
// counts as list class but 0x71010001 does not, though both have boolean units.
constexpr uint32_t kUnitsMask = 0x00FF0000;
constexpr uint32_t kBooleanUnits = 0x00010000;
constexpr uint32_t kClassMask = 0xFF000000;
constexpr uint32_t kListClass = 0x70000000;

// Conversion happens once, when a table is filled, so names are later compared byte for byte with
// the operands.
std::string text_of(const std::string& utf8) {
    return from_utf8(utf8, current_language().code_page);
}

// The last name that matches, searching down to `lowest`; -1 for none.
int32_t last_named(const std::vector<std::string>& names, const std::string& name,
                   int32_t lowest = 0) {
    // Going downwards makes the highest index win among equal names. A table shorter than `lowest`
    // gives -1 without a comparison.
    for (int32_t i = static_cast<int32_t>(names.size()) - 1; i >= lowest; --i)
        if (names[static_cast<size_t>(i)] == name) return i;
    return -1;
}

bool boolean_units(uint32_t type) {
    return (type & kUnitsMask) == kBooleanUnits;
}

}  // namespace

// The same devices object keeps the selection, which lets mixer_cursor() call this on every
// access. A different one resets everything, the channel included.
void MixerCursor::use_devices(MixerDevices& devices) {
    if (devices_ != &devices) *this = MixerCursor(devices);
}

std::string MixerCursor::list_of(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& n : names) list += n + "\r\n";
    return list;
}

std::string MixerCursor::control_list() const {
    std::string list;
    for (const Control& c : controls_) list += c.name + "\r\n";
    return list;
}

// With no mixers the table stays empty, so the next call asks the host again. Once it has names it
// is not read again until the cursor is reset, even if device 0 failed to open.
void MixerCursor::first_use() {
    if (!device_names_.empty()) return;
    for (const std::string& name : devices_->devices()) device_names_.push_back(text_of(name));
    if (device_names_.empty()) return;  // no mixer
    select_device(0);
}

void MixerCursor::clear_controls() {
    controls_.clear();
    control_ = -1;
    item_names_.clear();
    item_ = 0;
}

// An index past the end becomes the last device. Choosing the device already open returns early
// and so keeps the destination, source and control selected on it. After a failed open, device_ is
// -1, so asking for the same index again makes another attempt.
void MixerCursor::select_device(int32_t index) {
    index = std::min(index, static_cast<int32_t>(device_names_.size()) - 1);
    if (index == device_) return;
    if (device_open_) devices_->close();
    device_open_ = false;
    lines_.clear();
    destination_names_.clear();
    source_names_.clear();
    destination_ = source_ = line_ = -1;
    clear_controls();
    if (index < 0 || !devices_->open(static_cast<size_t>(index))) {
        device_ = -1;
        return;
    }
    device_open_ = true;
    device_ = index;
    const std::vector<MixerLine> destinations = devices_->destinations();
    for (size_t d = 0; d < destinations.size(); ++d) {
        const MixerLine& m = destinations[d];
        lines_.push_back({.name = text_of(m.name),
                          .destination = static_cast<int32_t>(d),
                          .source = -1,
                          .id = m.id,
                          .component_type = m.component_type,
                          .channels = std::max(1, m.channels),
                          .connections = static_cast<int32_t>(m.sources.size())});
        destination_names_.push_back(lines_.back().name);
    }
    for (size_t d = 0; d < destinations.size(); ++d) {
        lines_[d].first_source = static_cast<int32_t>(lines_.size());
        for (size_t s = 0; s < destinations[d].sources.size(); ++s) {
            const MixerLine& m = destinations[d].sources[s];
            lines_.push_back({.name = text_of(m.name),
                              .destination = static_cast<int32_t>(d),
                              .source = static_cast<int32_t>(s),
                              .id = m.id,
                              .component_type = m.component_type,
                              .channels = std::max(1, m.channels)});
        }
    }
    select_destination(0);
}

// An index out of range, as when a name was not found or the device has no destinations, leaves no
// line and no controls.
void MixerCursor::select_destination(int32_t index) {
    source_names_.clear();
    source_ = -1;
    destination_ = line_ = index;
    clear_controls();
    if (index < 0 || index >= static_cast<int32_t>(destination_names_.size())) {
        destination_ = line_ = -1;
        return;
    }
    const Line& d = lines_[static_cast<size_t>(index)];
    for (int32_t s = 0; s < d.connections; ++s)
        source_names_.push_back(lines_[static_cast<size_t>(d.first_source + s)].name);
    select_source(-1);
}

// Any index that is not one of the destination's sources selects the destination's own line, and
// source_ stays -1. The controls are read from the device again even if the line is the same.
void MixerCursor::select_source(int32_t index) {
    clear_controls();
    source_ = line_ = -1;
    if (destination_ < 0 || destination_ >= static_cast<int32_t>(destination_names_.size())) return;
    const Line& d = lines_[static_cast<size_t>(destination_)];
    if (index >= 0 && index < d.connections) {
        source_ = index;
        line_ = d.first_source + index;
    } else {
        line_ = destination_;
    }
    const Line& line = lines_[static_cast<size_t>(line_)];
    for (const MixerControl& m : devices_->controls(line.id)) {
        Control c;
        c.name = text_of(m.name);
        c.id = m.id;
        c.type = m.type;
        c.steps = m.steps;
        // Counts of at least one keep the value array in value() and set_value() from being empty.
        c.channels = std::max(1, m.channels);
        c.items = std::max(1, m.items);
        c.minimum = static_cast<double>(m.minimum);
        c.maximum = static_cast<double>(m.maximum);
        // An empty range is widened to 1, because value() divides by it.
        if (c.maximum - c.minimum == 0) c.maximum = c.minimum + 1;
        c.range = c.maximum - c.minimum;
        // A control that states no steps moves in single raw units. Otherwise the step may be a
        // fraction: a range of 100 in 8 steps gives 12.5.
        c.step = c.steps == 0 ? 1 : c.range / c.steps;
        for (const std::string& item : m.item_names) c.item_names.push_back(text_of(item));
        controls_.push_back(std::move(c));
    }
    if (!controls_.empty()) select_control(0);
}

void MixerCursor::select_control(int32_t index) {
    if (index >= static_cast<int32_t>(controls_.size())) index = -1;
    control_ = index;
    item_names_.clear();
    item_ = 0;
    if (index < 0) return;
    const Control& c = controls_[static_cast<size_t>(index)];
    // Items the device gave no name get an empty one, so that positions in item_names_ match item
    // numbers. A control with a single item has an empty list.
    if (c.items > 1)
        for (int32_t i = 0; i < c.items; ++i)
            item_names_.push_back(i < static_cast<int32_t>(c.item_names.size())
                                      ? c.item_names[static_cast<size_t>(i)]
                                      : std::string());
}

// Selecting a source or control after a failed destination search starts again from the first
// destination.
void MixerCursor::ensure_destination() {
    if (destination_ == -1) select_destination(0);
}

void MixerCursor::select_device_named(const std::string& name) {
    first_use();
    if (device_names_.empty()) return;
    // Device 0 is the fallback for an unknown name, so the search can stop at 1.
    select_device(std::max(0, last_named(device_names_, name, 1)));
}

void MixerCursor::select_destination_named(const std::string& name) {
    first_use();
    if (device_names_.empty()) return;
    select_destination(last_named(destination_names_, name));
}

void MixerCursor::select_source_named(const std::string& name) {
    first_use();
    if (device_names_.empty()) return;
    ensure_destination();
    select_source(name.empty() ? -1 : last_named(source_names_, name));
}

void MixerCursor::select_line_of_type(uint32_t component_type) {
    first_use();
    if (device_names_.empty()) return;
    // The first match wins, and destinations precede sources in the table. The destination has to
    // be selected before the source, since selecting it resets the source.
    for (const Line& l : lines_)
        if (l.component_type == component_type) {
            const int32_t source = l.source;
            select_destination(l.destination);
            select_source(source);
            return;
        }
    select_destination(-1);
}

void MixerCursor::select_control_named(const std::string& name) {
    first_use();
    if (device_names_.empty()) return;
    ensure_destination();
    int32_t found = -1;
    // Among controls of equal name the last one wins, as in last_named(). By type, below, the
    // first one does. Finding none deselects the control.
    for (int32_t i = static_cast<int32_t>(controls_.size()) - 1; i >= 0 && found < 0; --i)
        if (controls_[static_cast<size_t>(i)].name == name) found = i;
    select_control(found);
}

void MixerCursor::select_control_of_type(uint32_t type) {
    first_use();
    if (device_names_.empty()) return;
    ensure_destination();
    int32_t found = -1;
    for (size_t i = 0; i < controls_.size() && found < 0; ++i)
        if (controls_[i].type == type) found = static_cast<int32_t>(i);
    select_control(found);
}

void MixerCursor::select_item_named(const std::string& name) {
    first_use();
    if (control_ < 0 || controls_[static_cast<size_t>(control_)].items <= 1) return;
    // An unknown name leaves -1, which makes selected() fail: value() then gives 0 and set_value()
    // does nothing until an item or control is selected.
    item_ = last_named(item_names_, name);
}

double MixerCursor::line_type() const {
    if (line_ < 0) return -1;
    return lines_[static_cast<size_t>(line_)].component_type;
}

double MixerCursor::control_type() const {
    if (control_ < 0) return -1;
    return controls_[static_cast<size_t>(control_)].type;
}

int32_t MixerCursor::channel_count() const {
    if (control_ < 0) return 0;
    return controls_[static_cast<size_t>(control_)].channels;
}

bool MixerCursor::selected(const Control*& control, bool& uniform, size_t& count) const {
    if (control_ < 0) return false;
    control = &controls_[static_cast<size_t>(control_)];
    if (control->items > 1 && (item_ < 0 || item_ >= control->items)) return false;
    // All channels at once: one uniform value per item.
    uniform = channel_ < 0 || channel_ >= control->channels;
    count = size_t(control->items) * (uniform ? 1 : size_t(control->channels));
    return true;
}

// Values lie channel by channel, each channel a block of all its items. With 4 items, item 2 of
// channel 1 is at 1 * 4 + 2 = 6 of the 8 values of a two-channel control; in uniform mode it is at
// 2 of 4.
size_t MixerCursor::selected_index(const Control& control, bool uniform) const {
    const size_t block = uniform ? 0 : size_t(channel_) * size_t(control.items);
    return block + (control.items > 1 ? size_t(item_) : 0);
}

double MixerCursor::value() {
    first_use();
    const Control* c = nullptr;
    bool uniform = false;
    size_t count = 0;
    if (!selected(c, uniform, count)) return 0;
    std::vector<int64_t> values(count, 0);
    if (!devices_->read(c->id, uniform, values)) std::fill(values.begin(), values.end(), 0);
    const double raw = static_cast<double>(values[selected_index(*c, uniform)]);
    if (boolean_units(c->type)) return raw != 0 ? 1 : 0;
    // Rounds to a whole step before normalising. For 0 to 100 in 10 steps, a raw 47 is 4.7 steps,
    // rounded to 5, and gives 5 * 10 / 100 = 0.5.
    const double n = std::nearbyint((raw - c->minimum) / c->step);
    return n * c->step / c->range;
}

void MixerCursor::set_value(double x) {
    first_use();
    const Control* c = nullptr;
    bool uniform = false;
    size_t count = 0;
    if (!selected(c, uniform, count)) return;
    // NaN needs its own case, as clamp would let it through.
    x = std::isnan(x) ? 0 : std::clamp(x, 0.0, 1.0);
    std::vector<int64_t> values(count, std::numeric_limits<int32_t>::max());
    if (!devices_->read(c->id, uniform, values))
        std::fill(values.begin(), values.end(), std::numeric_limits<int32_t>::max());
    const size_t at = selected_index(*c, uniform);
    if (boolean_units(c->type)) {
        const bool on = x > 0.5;
        const bool was = values[at] != 0;
        if (c->items > 1 && (c->type & kClassMask) == kListClass) {
            // A selector: one item on turns the others of its channel off;
            // turning one off is not how a selector changes.
            if (!on || was) return;
            // Only the selected channel's block is cleared: for item 2 at index 6 with 4 items,
            // entries 4 to 7 become 0 and then entry 6 becomes 1.
            const size_t block = at - size_t(item_);
            std::fill_n(values.begin() + static_cast<long>(block), c->items, 0);
            values[at] = 1;
        } else {
            if (on == was) return;
            values[at] = on ? 1 : 0;
        }
    } else {
        // Old and new are compared in steps, so a change too small to reach another step writes
        // nothing. For 0 to 100 in 10 steps and a raw 47, 0.52 stays at step 5, while 0.58 goes to
        // step 6 and writes 60.
        const double old_step = std::nearbyint((static_cast<double>(values[at]) - c->minimum) / c->step);
        const double new_step = std::nearbyint(x * c->range / c->step);
        if (old_step == new_step) return;
        values[at] = static_cast<int64_t>(std::nearbyint(new_step * c->step + c->minimum));
    }
    // The whole array goes back, with the other items and channels as they were read.
    devices_->write(c->id, uniform, values);
}

// The reset empties the device table too, so a later first_use() reads it and opens device 0
// again.
void MixerCursor::close() {
    if (device_open_) devices_->close();
    *this = MixerCursor(*devices_);
}

// The cursor is built at the first call and then shared. The host's mixers are compared at every
// call, since host() may by then refer to others.
MixerCursor& mixer_cursor() {
    static MixerCursor cursor(host().mixers);
    cursor.use_devices(host().mixers);
    return cursor;
}

}  // namespace kv
