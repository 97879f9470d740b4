// The mixer module, kovra-alsa.so: ALSA's simple mixer interface as the
// runtime's mixer hierarchy. Every sound card is a device; its playback side
// ("Playback", a speakers destination) and capture side ("Capture", a
// recording destination) are the destination lines, with the card's master
// element ("Master", "Capture") as the destination's own controls and every
// other simple element of that side as a source line. An element's volume is
// a volume control over its own range, its switch a mute control (on when
// the switch is off) and an enumeration a selector with one item per choice.
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/system_mixers.h"

namespace kv {

namespace {

// Component and control types in the runtime's numbering.
constexpr uint32_t kSpeakers = 4, kRecording = 7;
constexpr uint32_t kUndefinedSource = 0x1000, kDigitalSource = 0x1001, kLineSource = 0x1002,
                   kMicrophone = 0x1003, kSynthesizer = 0x1004, kCompactDisc = 0x1005,
                   kTelephone = 0x1006, kPcSpeaker = 0x1007, kWaveOut = 0x1008,
                   kAuxiliary = 0x1009, kAnalog = 0x100A;
constexpr uint32_t kVolume = 0x50030001;  // fader class, unsigned units
constexpr uint32_t kMute = 0x20010002;    // switch class, boolean units
constexpr uint32_t kSelector = 0x70010001;  // list class, boolean units

// The kind is stored in the low three bits of a control id, so its values must stay below 8;
// find() casts those bits straight back.
enum Kind : uint32_t { kVolumeKind = 0, kMuteKind = 1, kEnumKind = 2 };

// What a source is, guessed from its element's name.
uint32_t source_type(const std::string& name) {
    // Tried in order, and the first word contained in the name wins, case-sensitively. "Front Mic"
    // gives kMicrophone, while "Headphone" has a lower-case p, does not match "Phone" and ends as
    // kUndefinedSource.
    const struct {
        const char* word;
        uint32_t type;
    } words[] = {{"PCM", kWaveOut},     {"Wave", kWaveOut},       {"Mic", kMicrophone},
                 {"Line", kLineSource}, {"CD", kCompactDisc},     {"Synth", kSynthesizer},
                 {"MIDI", kSynthesizer}, {"Phone", kTelephone},   {"Beep", kPcSpeaker},
                 {"Speaker", kPcSpeaker}, {"IEC958", kDigitalSource}, {"Aux", kAuxiliary},
                 {"Video", kAnalog}};
    for (const auto& w : words)
        if (name.find(w.word) != std::string::npos) return w.type;
    return kUndefinedSource;
}

// Picks the capture or the playback variant of ALSA's queries, so that the code walking the
// elements is written once for both directions. An element can belong to both sides and is then
// listed under both destinations.
struct Side {
    bool capture;
    bool has_volume(snd_mixer_elem_t* e) const {
        return capture ? snd_mixer_selem_has_capture_volume(e) : snd_mixer_selem_has_playback_volume(e);
    }
    bool has_switch(snd_mixer_elem_t* e) const {
        return capture ? snd_mixer_selem_has_capture_switch(e) : snd_mixer_selem_has_playback_switch(e);
    }
    bool has_enum(snd_mixer_elem_t* e) const {
        return snd_mixer_selem_is_enumerated(e) &&
               (capture ? snd_mixer_selem_is_enum_capture(e) : snd_mixer_selem_is_enum_playback(e));
    }
    bool has_channel(snd_mixer_elem_t* e, snd_mixer_selem_channel_id_t c) const {
        return capture ? snd_mixer_selem_has_capture_channel(e, c)
                       : snd_mixer_selem_has_playback_channel(e, c);
    }
    bool belongs(snd_mixer_elem_t* e) const {
        return has_volume(e) || has_switch(e) || has_enum(e);
    }
};

class AlsaMixers final : public MixerDevices {
  public:
    // The class is final, so the call made during destruction reaches this close() and releases a
    // mixer that is still open.
    ~AlsaMixers() override { close(); }

    std::vector<std::string> devices() override {
        std::vector<std::string> names;
        // cards_ and the returned names are filled in step, one entry each per card, because
        // open() takes an index into this list.
        cards_.clear();
        // snd_card_next() starts from -1 and sets card back to -1 after the last one, which ends
        // the loop. Card numbers can have gaps: with cards 0 and 2, index 1 stands for card 2.
        int card = -1;
        while (snd_card_next(&card) == 0 && card >= 0) {
            char* name = nullptr;
            if (snd_card_get_name(card, &name) == 0 && name) {
                names.push_back(name);
                // ALSA allocates the name and leaves it to the caller to free; push_back has
                // already copied it.
                std::free(name);
            } else {
                names.push_back("card " + std::to_string(card));
            }
            cards_.push_back(card);
        }
        return names;
    }

    bool open(size_t index) override {
        // The earlier mixer is closed even if the new index turns out to be bad. Until devices()
        // has run, cards_ is empty and every index is refused.
        close();
        if (index >= cards_.size()) return false;
        const std::string hw = "hw:" + std::to_string(cards_[index]);
        if (snd_mixer_open(&mixer_, 0) < 0) {
            // Keeps close() from being given a handle that was never opened.
            mixer_ = nullptr;
            return false;
        }
        // The order matters: attach the card, register the simple element class, then load, which
        // creates the elements walked below. After a failure close() releases the partly set up
        // mixer.
        if (snd_mixer_attach(mixer_, hw.c_str()) < 0 ||
            snd_mixer_selem_register(mixer_, nullptr, nullptr) < 0 || snd_mixer_load(mixer_) < 0) {
            close();
            return false;
        }
        // Inactive elements are dropped here, once, so that positions in elements_ stay fixed
        // until close(); the line ids are built on those positions.
        for (snd_mixer_elem_t* e = snd_mixer_first_elem(mixer_); e; e = snd_mixer_elem_next(e))
            if (snd_mixer_selem_is_active(e)) elements_.push_back(e);
        return true;
    }

    void close() override {
        if (mixer_) snd_mixer_close(mixer_);
        mixer_ = nullptr;
        // The pointers belong to the mixer just closed, so they must go with it. Line and control
        // ids handed out earlier lose their meaning here.
        elements_.clear();
    }

    // Line ids: the destination's side, and the element (0 for the
    // destination itself, element + 1 for a source).
    std::vector<MixerLine> destinations() override {
        std::vector<MixerLine> lines;
        for (bool capture : {false, true}) {
            const Side side{capture};
            MixerLine d{.name = capture ? "Capture" : "Playback",
                        .id = line_id(capture, 0),
                        .component_type = capture ? kRecording : kSpeakers,
                        .sources = {}};
            // A side with no element of its own gives no destination, so a card that can only play
            // yields just "Playback".
            bool any = false;
            for (size_t i = 0; i < elements_.size(); ++i) {
                snd_mixer_elem_t* e = elements_[i];
                if (!side.belongs(e)) continue;
                any = true;
                // Checked against the name for this side only: an element called "Master" that has
                // capture controls is an ordinary source under "Capture".
                if (is_master(e, capture)) {
                    d.channels = channels(e, side);
                    continue;
                }
                d.sources.push_back({.name = snd_mixer_selem_get_name(e),
                                     .id = line_id(capture, i + 1),
                                     .component_type = source_type(snd_mixer_selem_get_name(e)),
                                     .channels = channels(e, side),
                                     .sources = {}});
            }
            if (any) lines.push_back(std::move(d));
        }
        return lines;
    }

    std::vector<MixerControl> controls(uint32_t id) override {
        std::vector<MixerControl> list;
        const bool capture = id & 1;
        snd_mixer_elem_t* e = line_element(id);
        // A destination whose side has no master element ends here with an empty list, as does an
        // id past the last element.
        if (!e) return list;
        const Side side{capture};
        const int32_t n = channels(e, side);
        if (side.has_volume(e)) {
            long lo = 0, hi = 0;
            if (capture)
                snd_mixer_selem_get_capture_volume_range(e, &lo, &hi);
            else
                snd_mixer_selem_get_playback_volume_range(e, &lo, &hi);
            // A joined volume is reported with one channel. This must agree with find(), which
            // cuts its channel list to one in the same case.
            const bool joined = capture ? snd_mixer_selem_has_capture_volume_joined(e)
                                        : snd_mixer_selem_has_playback_volume_joined(e);
            // A range of 0 to 87 gives 87 steps, and a range with equal ends still gives 1. The
            // bounds are the element's raw ones, and read() and write() pass values in the same
            // unit without scaling.
            list.push_back({.name = "Volume",
                            .id = control_id(id, kVolumeKind),
                            .type = kVolume,
                            .steps = static_cast<int32_t>(std::max(1L, hi - lo)),
                            .channels = joined ? 1 : n,
                            .minimum = lo,
                            .maximum = hi,
                            .item_names = {}});
        }
        if (side.has_switch(e)) {
            // Volume and switch can be joined independently of each other, so the switch is asked
            // separately.
            const bool joined = capture ? snd_mixer_selem_has_capture_switch_joined(e)
                                        : snd_mixer_selem_has_playback_switch_joined(e);
            list.push_back({.name = "Mute",
                            .id = control_id(id, kMuteKind),
                            .type = kMute,
                            .channels = joined ? 1 : n,
                            .minimum = 0,
                            .maximum = 1,
                            .item_names = {}});
        }
        if (side.has_enum(e)) {
            MixerControl c{.name = "Select",
                           .id = control_id(id, kEnumKind),
                           .type = kSelector,
                           .channels = 1,
                           .minimum = 0,
                           .maximum = 1,
                           .item_names = {}};
            const int items = snd_mixer_selem_get_enum_items(e);
            // The limit of 256 is repeated in find(). The two must match, or the item count
            // reported here would differ from the number of values that read() and write()
            // require.
            for (int i = 0; i < items && i < 256; ++i) {
                // The zero fill and the size less one keep the last byte 0. A choice whose name
                // cannot be read gets its number instead, so that item positions still match
                // ALSA's.
                char name[128] = {};
                if (snd_mixer_selem_get_enum_item_name(e, static_cast<unsigned>(i), sizeof name - 1,
                                                       name) < 0)
                    std::snprintf(name, sizeof name, "%d", i);
                c.item_names.push_back(name);
            }
            c.items = static_cast<int32_t>(c.item_names.size());
            list.push_back(std::move(c));
        }
        return list;
    }

    bool read(uint32_t id, bool uniform, std::span<int64_t> values) override {
        Control c;
        if (!find(id, c)) return false;
        const size_t items = c.kind == kEnumKind ? c.items : 1;
        // values holds one block of items per channel, or a single block when uniform. A stereo
        // volume that is not joined takes 2 values, or 1 when uniform; a selector with 3 choices
        // takes 3. Any other size is refused. The division below is sound because items is at
        // least 1.
        if (values.size() != items * (uniform ? 1 : c.channel_ids.size())) return false;
        for (size_t k = 0; k < values.size() / items; ++k) {
            // A uniform read runs the loop once, so the first channel's value stands for all of
            // them.
            const snd_mixer_selem_channel_id_t ch = c.channel_ids[k];
            if (c.kind == kEnumKind) {
                unsigned item = 0;
                if (snd_mixer_selem_get_enum_item(c.element, ch, &item) < 0) return false;
                // The choice becomes one flag per item: item 1 of 3 is stored as 0, 1, 0.
                for (size_t i = 0; i < items; ++i) values[k * items + i] = i == item ? 1 : 0;
            } else if (c.kind == kVolumeKind) {
                long v = 0;
                if ((c.capture ? snd_mixer_selem_get_capture_volume(c.element, ch, &v)
                               : snd_mixer_selem_get_playback_volume(c.element, ch, &v)) < 0)
                    return false;
                values[k] = v;
            } else {
                int on = 0;
                if ((c.capture ? snd_mixer_selem_get_capture_switch(c.element, ch, &on)
                               : snd_mixer_selem_get_playback_switch(c.element, ch, &on)) < 0)
                    return false;
                values[k] = on ? 0 : 1;  // muted while the switch is off
            }
        }
        return true;
    }

    bool write(uint32_t id, bool uniform, std::span<const int64_t> values) override {
        Control c;
        if (!find(id, c)) return false;
        const size_t items = c.kind == kEnumKind ? c.items : 1;
        // The same layout and size rule as in read(), so a block that was read can be written back
        // unchanged.
        if (values.size() != items * (uniform ? 1 : c.channel_ids.size())) return false;
        // A uniform value goes to every channel.
        for (size_t k = 0; k < c.channel_ids.size(); ++k) {
            const size_t block = uniform ? 0 : k;
            const snd_mixer_selem_channel_id_t ch = c.channel_ids[k];
            int result = 0;
            if (c.kind == kEnumKind) {
                // The first value equal to 1 in this channel's block is the choice, and its offset
                // within the block is the item number: 0, 0, 1 selects item 2.
                const auto on = std::find(values.begin() + long(block * items),
                                          values.begin() + long((block + 1) * items), 1);
                // A block with no 1 in it selects nothing, so the channel keeps its present choice
                // and this is not a failure.
                if (on == values.begin() + long((block + 1) * items)) continue;
                result = snd_mixer_selem_set_enum_item(
                    c.element, ch, static_cast<unsigned>(on - values.begin() - long(block * items)));
            } else if (c.kind == kVolumeKind) {
                const long v = static_cast<long>(values[block]);
                result = c.capture ? snd_mixer_selem_set_capture_volume(c.element, ch, v)
                                   : snd_mixer_selem_set_playback_volume(c.element, ch, v);
            } else {
                // The inverse of read(): a nonzero mute value turns the switch off.
                const int on = values[block] ? 0 : 1;
                result = c.capture ? snd_mixer_selem_set_capture_switch(c.element, ch, on)
                                   : snd_mixer_selem_set_playback_switch(c.element, ch, on);
            }
            // Stops at the first channel that fails; channels written before it keep their new
            // values.
            if (result < 0) return false;
        }
        return true;
    }

  private:
    // A control id taken apart by find(): the element, its side and the channels to visit. items
    // stays 1 except for an enumeration, where it is the number of choices.
    struct Control {
        snd_mixer_elem_t* element = nullptr;
        bool capture = false;
        Kind kind = kVolumeKind;
        size_t items = 1;
        std::vector<snd_mixer_selem_channel_id_t> channel_ids;
    };

    // The low bit is the side and the rest is the element number. The third element (number 3) on
    // the capture side gives 3 * 2 + 1 = 7.
    static uint32_t line_id(bool capture, size_t element) {
        return static_cast<uint32_t>(element << 1) | (capture ? 1u : 0u);
    }
    static uint32_t control_id(uint32_t line_index, Kind kind) { return (line_index << 3) | kind; }

    static bool is_master(snd_mixer_elem_t* e, bool capture) {
        return std::strcmp(snd_mixer_selem_get_name(e), capture ? "Capture" : "Master") == 0;
    }

    static std::vector<snd_mixer_selem_channel_id_t> channel_ids(snd_mixer_elem_t* e, Side side) {
        std::vector<snd_mixer_selem_channel_id_t> ids;
        for (int c = 0; c <= SND_MIXER_SCHN_LAST; ++c)
            if (side.has_channel(e, static_cast<snd_mixer_selem_channel_id_t>(c)))
                ids.push_back(static_cast<snd_mixer_selem_channel_id_t>(c));
        // Guarantees at least one channel, so counts are never 0 and find() can cut the list to
        // its first entry.
        if (ids.empty()) ids.push_back(SND_MIXER_SCHN_MONO);
        return ids;
    }
    static int32_t channels(snd_mixer_elem_t* e, Side side) {
        return static_cast<int32_t>(channel_ids(e, side).size());
    }

    // The element a line stands for: a source's own, a destination's master.
    snd_mixer_elem_t* line_element(uint32_t id) const {
        const bool capture = id & 1;
        const size_t element = id >> 1;
        // Ids count elements from 1, hence the step back by one; a number past the end gives null.
        if (element > 0) return element <= elements_.size() ? elements_[element - 1] : nullptr;
        // The name alone is not enough: the element must also have a control on this side, the
        // same test that destinations() applies.
        for (snd_mixer_elem_t* e : elements_)
            if (is_master(e, capture) && Side{capture}.belongs(e)) return e;
        return nullptr;
    }

    // Decodes a control id for read() and write(), undoing control_id() and line_id(). Returns
    // false when the line has no element or an enumeration has no items; c may then be partly
    // filled.
    bool find(uint32_t id, Control& c) const {
        const uint32_t line = id >> 3;
        c.kind = static_cast<Kind>(id & 7);
        c.capture = line & 1;
        c.element = line_element(line);
        if (!c.element) return false;
        const Side side{c.capture};
        if (c.kind == kEnumKind) {
            const int items = snd_mixer_selem_get_enum_items(c.element);
            if (items <= 0) return false;
            c.items = static_cast<size_t>(std::min(items, 256));
            // One entry, matching the single channel that controls() reports for a selector.
            c.channel_ids = {SND_MIXER_SCHN_MONO};
            return true;
        }
        c.channel_ids = channel_ids(c.element, side);
        // A joined control has one value for every channel: its first.
        const bool joined =
            c.kind == kVolumeKind
                ? (c.capture ? snd_mixer_selem_has_capture_volume_joined(c.element)
                             : snd_mixer_selem_has_playback_volume_joined(c.element))
                : (c.capture ? snd_mixer_selem_has_capture_switch_joined(c.element)
                             : snd_mixer_selem_has_playback_switch_joined(c.element));
        if (joined) c.channel_ids.resize(1);
        return true;
    }

    // ALSA card numbers in the order of the last devices() call, which replaces them.
    std::vector<int> cards_;
    snd_mixer_t* mixer_ = nullptr;
    // Borrowed from mixer_ and valid only while it is open. Line ids refer to positions in this
    // list, so its order must not change in between.
    std::vector<snd_mixer_elem_t*> elements_;
};

// ALSA's own error messages would go to stderr; a failing call is told by
// its result instead.
void quiet(const char*, int, const char*, int, const char*, ...) {}

std::unique_ptr<MixerDevices> make_mixers() {
    // The handler applies to ALSA in the whole process, and it is set before the first call that
    // could print.
    snd_lib_error_set_handler(quiet);
    return std::make_unique<AlsaMixers>();
}

const MixerModule kModule{.make_mixers = make_mixers};

}  // namespace

}  // namespace kv

// C linkage keeps the exported name plain, so it can be looked up as a string. Any version but the
// one this module was built with gets null, which keeps a caller from using a MixerModule of a
// different layout.
extern "C" const kv::MixerModule* kovra_alsa_module(uint32_t version) {
    return version == kv::kMixerModuleVersion ? &kv::kModule : nullptr;
}
