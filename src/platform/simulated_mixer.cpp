/*
 * Reads a JSON description of mixers, checks it strictly and then serves it as if it were
 * hardware. Parsing goes down from devices to destinations, sources and controls; one Reader is
 * handed all the way and keeps the first fault, which becomes the failure, and one Ids per device
 * numbers lines and controls. Afterwards open() picks a device, and lines, controls and values are
 * looked up in that one alone. Values live in the setup itself, so a write is seen by later reads.
 */
#include "platform/simulated_mixer.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/runner_files.h"

namespace kv {

namespace {

using Json = nlohmann::json;

constexpr size_t kMaxFileBytes = 4 << 20;
constexpr int64_t kMaxChannels = 32;
// With 32 channels this bounds a control to 8192 values.
constexpr size_t kMaxItems = 256;

// What a member must be, and where: the first fault found is the result.
class Reader {
  public:
    std::string fault;

    bool ok() const { return fault.empty(); }
    // Gives false each time, so a check can report and return in one statement.
    bool fail(const std::string& where, const std::string& what) {
        if (fault.empty()) fault = where + ": " + what;
        return false;
    }

    // Only the members named may be present.
    bool only(const Json& object, const std::string& where,
              std::initializer_list<std::string_view> names) {
        // Comes first because key() below throws for an iterator over anything but an object.
        if (!object.is_object()) return fail(where, "an object {...} was expected");
        for (auto it = object.begin(); it != object.end(); ++it)
            if (std::find(names.begin(), names.end(), it.key()) == names.end())
                return fail(where, "\"" + it.key() + "\" is not a member of it");
        return true;
    }

    // A missing member is a fault here, while integer() and array() take it as left out and fall
    // back.
    std::string text(const Json& object, const std::string& where, const char* name) {
        const auto it = object.find(name);
        if (it == object.end() || !it->is_string()) {
            fail(where, std::string("\"") + name + "\" must be a text");
            return {};
        }
        return it->get<std::string>();
    }

    // The fallback is not checked against the range. In the unsigned case a `least` below zero is
    // skipped, as its cast to uint64_t would be huge and refuse ordinary numbers; `most` is cast
    // too and must not be negative. A number written as 3.0 is refused, being neither kind of
    // integer.
    int64_t integer(const Json& object, const std::string& where, const char* name,
                    int64_t fallback, int64_t least, int64_t most) {
        const auto it = object.find(name);
        if (it == object.end()) return fallback;
        // Non-negative numbers come as unsigned ones, which may not fit a
        // signed word.
        const bool in_range =
            it->is_number_unsigned()
                ? it->get<uint64_t>() <= uint64_t(most) && (least <= 0 || it->get<uint64_t>() >= uint64_t(least))
                : it->is_number_integer() && it->get<int64_t>() >= least && it->get<int64_t>() <= most;
        if (!in_range) {
            fail(where, std::string("\"") + name + "\" must be a whole number from " +
                            std::to_string(least) + " to " + std::to_string(most));
            return fallback;
        }
        return it->get<int64_t>();
    }

    const Json* array(const Json& object, const std::string& where, const char* name) {
        // Static, so the pointer given back stays valid. The result is never null, and callers
        // loop over it without a check; those that must tell a missing list from an empty one ask
        // contains().
        static const Json empty = Json::array();
        const auto it = object.find(name);
        if (it == object.end()) return &empty;
        if (!it->is_array()) {
            fail(where, std::string("\"") + name + "\" must be a list [...]");
            return &empty;
        }
        return &*it;
    }
};

// Wide enough for a 32-bit word written as signed or unsigned, so both -1 and 4294967295 pass and
// stay distinct in an int64_t.
constexpr int64_t kRawLeast = std::numeric_limits<int32_t>::min();
constexpr int64_t kRawMost = std::numeric_limits<uint32_t>::max();

struct Ids {
    uint32_t line = 0;
    uint32_t control = 0;
};

SimulatedMixerControl read_control(Reader& r, const Json& j, const std::string& where,
                                   int32_t channels, Ids& ids) {
    SimulatedMixerControl c;
    if (!r.only(j, where, {"name", "type", "min", "max", "steps", "uniform", "items", "values"}))
        return c;
    MixerControl& m = c.control;
    m.name = r.text(j, where, "name");
    m.id = ++ids.control;
    // The fallback of -1 never gets out: it is used when the member is missing or out of range,
    // and both leave a fault that drops the whole setup.
    m.type = static_cast<uint32_t>(r.integer(j, where, "type", -1, 0, kRawMost));
    if (!j.contains("type")) r.fail(where, "\"type\" must be given (the control type)");
    m.minimum = r.integer(j, where, "min", 0, kRawLeast, kRawMost);
    m.maximum = r.integer(j, where, "max", 0, kRawLeast, kRawMost);
    // The shift gives 2147483647, the largest value the cast to int32_t can hold.
    m.steps = static_cast<int32_t>(r.integer(j, where, "steps", 0, 0, kRawMost >> 1));
    bool uniform = false;
    if (const auto it = j.find("uniform"); it != j.end()) {
        if (!it->is_boolean()) r.fail(where, "\"uniform\" must be true or false");
        else uniform = it->get<bool>();
    }
    const Json* items = r.array(j, where, "items");
    if (items->size() > kMaxItems)
        r.fail(where, "a control has at most " + std::to_string(kMaxItems) + " items");
    for (const Json& item : *items) {
        if (!item.is_string()) {
            r.fail(where, "\"items\" must be texts");
            break;
        }
        m.item_names.push_back(item.get<std::string>());
    }
    m.channels = uniform ? 1 : channels;
    // A control without items has one value per channel. Two channels with three items need 6
    // values, or 3 when uniform.
    m.items = std::max<int32_t>(1, static_cast<int32_t>(m.item_names.size()));
    const size_t count = size_t(m.channels) * size_t(m.items);
    const Json* values = r.array(j, where, "values");
    // A list left out means zeros; an empty one is a fault, since the count is at least 1.
    if (!j.contains("values")) {
        c.values.assign(count, 0);
    } else if (values->size() != count) {
        r.fail(where, "\"values\" must hold " + std::to_string(count) + " raw values (" +
                          (uniform ? std::string("one per item: the control is uniform")
                                   : std::to_string(m.channels) + " channels x " +
                                         std::to_string(m.items) + " items") +
                          "), not " + std::to_string(values->size()));
    } else {
        for (const Json& v : *values) {
            // Wrapped in an object so that integer() can check a bare list entry.
            Json holder = Json::object({{"value", v}});
            c.values.push_back(r.integer(holder, where, "value", 0, kRawLeast, kRawMost));
        }
    }
    return c;
}

SimulatedMixerLine read_line(Reader& r, const Json& j, const std::string& where, bool destination,
                             Ids& ids) {
    SimulatedMixerLine l;
    if (destination ? !r.only(j, where, {"name", "type", "channels", "controls", "sources"})
                    : !r.only(j, where, {"name", "type", "channels", "controls"}))
        return l;
    l.line.name = r.text(j, where, "name");
    l.line.id = ++ids.line;
    l.line.component_type = static_cast<uint32_t>(r.integer(j, where, "type", 0, 0, kRawMost));
    l.line.channels = static_cast<int32_t>(r.integer(j, where, "channels", 1, 1, kMaxChannels));
    const Json* controls = r.array(j, where, "controls");
    for (size_t i = 0; i < controls->size() && r.ok(); ++i)
        l.controls.push_back(read_control(r, (*controls)[i],
                                          where + ", control " + std::to_string(i + 1),
                                          l.line.channels, ids));
    if (destination) {
        const Json* sources = r.array(j, where, "sources");
        for (size_t i = 0; i < sources->size() && r.ok(); ++i) {
            // Passing false makes a source refuse a "sources" member, so the recursion ends one
            // level down.
            l.sources.push_back(read_line(r, (*sources)[i],
                                          where + ", source " + std::to_string(i + 1), false, ids));
            // Done after the source is read in full, so the entry carries its name, id and
            // channels.
            l.line.sources.push_back(l.sources.back().line);
        }
    }
    return l;
}

}  // namespace

Result<SimulatedMixerSetup> parse_mixer_setup(std::string_view json) {
    Json root;
    try {
        root = Json::parse(json);
    } catch (const Json::parse_error& e) {
        // "[json.exception.parse_error.101] parse error at line 1, column 2: ..."
        std::string what = e.what();
        if (const size_t at = what.find("parse error"); at != std::string::npos)
            what = what.substr(at);
        return failure("not JSON: " + what);
    }
    Reader r;
    SimulatedMixerSetup devices;
    if (r.only(root, "the file", {"devices"})) {
        if (!root.contains("devices")) r.fail("the file", "\"devices\" must be given");
        const Json* list = r.array(root, "the file", "devices");
        for (size_t d = 0; d < list->size() && r.ok(); ++d) {
            const std::string where = "device " + std::to_string(d + 1);
            const Json& j = (*list)[d];
            SimulatedMixerDevice device;
            if (!r.only(j, where, {"name", "destinations"})) break;
            device.name = r.text(j, where, "name");
            // New for each device: ids start at 1 again, repeat between devices and mean something
            // only for the open one.
            Ids ids;
            const Json* destinations = r.array(j, where, "destinations");
            for (size_t i = 0; i < destinations->size() && r.ok(); ++i)
                device.destinations.push_back(read_line(
                    r, (*destinations)[i], where + ", destination " + std::to_string(i + 1), true,
                    ids));
            devices.push_back(std::move(device));
        }
    }
    // Catches the faults of all levels; the loops above stop at the first one, and the half-read
    // setup is dropped.
    if (!r.ok()) return failure(r.fault);
    return devices;
}

Result<SimulatedMixerSetup> read_mixer_setup(const std::string& path) {
    Result<std::string> text = read_runner_file(path);
    if (!text) return failure(path + ": " + text.error());
    if (text->size() > kMaxFileBytes)
        return failure(path + ": a mixer file has at most " + std::to_string(kMaxFileBytes >> 20) +
                       " MB");
    Result<SimulatedMixerSetup> setup = parse_mixer_setup(*text);
    if (!setup) return failure(path + ": " + setup.error());
    return setup;
}

std::vector<std::string> SimulatedMixer::devices() {
    std::vector<std::string> names;
    for (const SimulatedMixerDevice& d : devices_) names.push_back(d.name);
    return names;
}

bool SimulatedMixer::open(size_t index) {
    // Points into devices_, so that list must not be resized while a device is open. A bad index
    // also lets go of the device opened before.
    open_ = index < devices_.size() ? &devices_[index] : nullptr;
    return open_ != nullptr;
}

std::vector<MixerLine> SimulatedMixer::destinations() {
    std::vector<MixerLine> lines;
    if (open_)
        for (const SimulatedMixerLine& d : open_->destinations) lines.push_back(d.line);
    return lines;
}

std::vector<MixerControl> SimulatedMixer::controls(uint32_t line_id) {
    std::vector<MixerControl> found;
    if (!open_) return found;
    // True when the line matches, even one with no controls, so the search ends there.
    auto take = [&](const SimulatedMixerLine& l) {
        if (l.line.id != line_id) return false;
        for (const SimulatedMixerControl& c : l.controls) found.push_back(c.control);
        return true;
    };
    for (const SimulatedMixerLine& d : open_->destinations) {
        if (take(d)) break;
        for (const SimulatedMixerLine& s : d.sources)
            if (take(s)) return found;
    }
    return found;
}

// The pointer leads into the setup, which is how write() changes what later reads give; null
// without an open device or a match.
SimulatedMixerControl* SimulatedMixer::find_control(uint32_t id) {
    if (!open_) return nullptr;
    auto in = [id](std::vector<SimulatedMixerControl>& list) -> SimulatedMixerControl* {
        for (SimulatedMixerControl& c : list)
            if (c.control.id == id) return &c;
        return nullptr;
    };
    for (SimulatedMixerLine& d : open_->destinations) {
        if (SimulatedMixerControl* c = in(d.controls)) return c;
        for (SimulatedMixerLine& s : d.sources)
            if (SimulatedMixerControl* c = in(s.controls)) return c;
    }
    return nullptr;
}

// A uniform read gives the first channel's block; a uniform write sets every
// channel's.
bool SimulatedMixer::read(uint32_t control_id, bool uniform, std::span<int64_t> values) {
    SimulatedMixerControl* c = find_control(control_id);
    if (!c) return false;
    const size_t items = size_t(c->control.items);
    // Values lie channel by channel, each block with one value per item, so the first `items`
    // entries are the first channel's. The span must have the exact size, which keeps the copy
    // inside both.
    if (values.size() != (uniform ? items : c->values.size())) return false;
    std::copy_n(c->values.begin(), values.size(), values.begin());
    return true;
}

bool SimulatedMixer::write(uint32_t control_id, bool uniform, std::span<const int64_t> values) {
    SimulatedMixerControl* c = find_control(control_id);
    if (!c) return false;
    const size_t items = size_t(c->control.items);
    if (values.size() != (uniform ? items : c->values.size())) return false;
    // With two channels of three items, a uniform write of 3 values puts value 0 at places 0 and
    // 3, value 1 at 1 and 4, and value 2 at 2 and 5.
    for (size_t i = 0; i < c->values.size(); ++i)
        c->values[i] = values[uniform ? i % items : i];
    return true;
}

}  // namespace kv
