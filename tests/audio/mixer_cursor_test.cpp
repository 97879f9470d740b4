// The mixer cursor over the simulated mixer: the walk down devices, lines,
// controls and items, and the values normalised to 0 ... 1 both ways.
#include "audio/mixer_cursor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/simulated_mixer.h"

namespace kv {
namespace {

// Control types: units in bits 16 ... 23 (1 = boolean), the class in the top
// byte (0x7 = list: selectors).
constexpr uint32_t kVolume = 0x50030001;
// Units of 0x01 make this a boolean control, so its value is a switch and not a position in a
// range. The selector below has boolean units as well; only the class in the top byte tells the
// two apart.
constexpr uint32_t kMute = 0x20010002;
constexpr uint32_t kSelector = 0x70010001;
// The JSON below can only hold decimal numbers, so 0x1008 stands there as 4104, 0x1003 as 4099 and
// 0x1002 as 4098. A change on one side needs the same change on the other.
constexpr uint32_t kSpeakers = 4, kRecording = 7, kWave = 0x1008, kMicrophone = 0x1003,
                   kLineIn = 0x1002;

// Control types are decimal here too: 1342373889 is kVolume, 536936450 kMute and 1879113729
// kSelector. Type 4099 occurs under both destinations, which makes the order of a search by type
// visible. The two Wave channels start unequal, so a write to one channel can be told from a write
// to both. A control needs channels times items raw values, or one per item if it is uniform.
const char kSetup[] = R"({"devices": [
  {"name": "Card A", "destinations": [
    {"name": "Speakers", "type": 4, "channels": 2, "controls": [
       {"name": "Volume", "type": 1342373889, "min": 0, "max": 65535, "steps": 64,
        "values": [0, 0]},
       {"name": "Mute", "type": 536936450, "min": 0, "max": 1, "uniform": true, "values": [1]}],
     "sources": [
       {"name": "Wave", "type": 4104, "channels": 2, "controls": [
          {"name": "Volume", "type": 1342373889, "min": 0, "max": 65535, "steps": 64,
           "values": [65535, 32768]}]},
       {"name": "Microphone", "type": 4099, "channels": 1}]},
    {"name": "Recording", "type": 7, "channels": 2, "controls": [
       {"name": "Input", "type": 1879113729, "min": 0, "max": 1, "uniform": true,
        "items": ["Microphone", "Line In", "CD"], "values": [1, 0, 0]}],
     "sources": [
       {"name": "Microphone", "type": 4099},
       {"name": "Line In", "type": 4098, "channels": 2}]}]},
  {"name": "Card B", "destinations": [
    {"name": "Master", "type": 4, "controls": [
       {"name": "Volume", "type": 1342373889, "min": -100, "max": 0, "steps": 100,
        "values": [-50]}]}]}
]})";

// Each rig has its own mixer, so raw values written in one test do not reach another. The walk of
// first_use() is done in the constructor, so a test body starts with the cursor on Card A,
// Speakers, Volume.
struct Rig {
    Rig() : mixer(setup()), cursor(mixer) { cursor.first_use(); }
    static SimulatedMixerSetup setup() {
        Result<SimulatedMixerSetup> s = parse_mixer_setup(kSetup);
        // A setup that does not parse is reported without ending the test; the rig is then built
        // on an empty setup, since the member initialiser needs a value either way.
        EXPECT_TRUE(s) << s.error();
        return s ? std::move(*s) : SimulatedMixerSetup{};
    }
    // The raw values of the open device's control `name` on the selected line.
    std::vector<int64_t> raw(uint32_t line_control_id, size_t count) {
        // The count must fit the control: one per channel for a Volume (2 on Speakers), one for
        // the uniform Mute, one per item for Input (3).
        std::vector<int64_t> v(count);
        // This goes to the mixer directly and not through the cursor, so a mistake made alike in
        // the cursor's writing and reading cannot hide.
        EXPECT_TRUE(mixer.read(line_control_id, false, v));
        return v;
    }
    // Searches the open device only, so a test on Card B must select that device first. Each
    // destination is tried before its own sources, and the first line that has both the name and
    // the control wins; a line of the right name without the control is passed over.
    uint32_t control_id(const std::string& line, const std::string& control) {
        for (const MixerLine& d : mixer.destinations()) {
            std::vector<const MixerLine*> lines{&d};
            for (const MixerLine& s : d.sources) lines.push_back(&s);
            for (const MixerLine* l : lines)
                if (l->name == line)
                    for (const MixerControl& c : mixer.controls(l->id))
                        if (c.name == control) return c.id;
        }
        // A name that is not found fails the test but does not stop it: the caller goes on with id
        // 0.
        ADD_FAILURE() << "no control " << control << " on " << line;
        return 0;
    }
    // Members are built in the order of declaration, and the cursor is constructed from the mixer,
    // so the mixer must stay above it.
    SimulatedMixer mixer;
    MixerCursor cursor;
};

TEST(MixerCursor, WithoutAMixerEverythingIsEmpty) {
    NoMixerDevices none;
    MixerCursor cursor(none);
    cursor.first_use();
    cursor.select_device_named("Card A");
    cursor.select_destination_named("Speakers");
    cursor.select_control_named("Volume");
    cursor.set_value(1);
    EXPECT_EQ(cursor.device_list(), "");
    EXPECT_EQ(cursor.destination_list(), "");
    EXPECT_EQ(cursor.control_list(), "");
    // The empty answers come in two kinds: 0 for a value or a count, -1 for a type. The selections
    // and the write above must leave both as they are.
    EXPECT_EQ(cursor.value(), 0);
    EXPECT_EQ(cursor.line_type(), -1);
    EXPECT_EQ(cursor.control_type(), -1);
    EXPECT_EQ(cursor.channel_count(), 0);
}

TEST(MixerCursor, FirstUseWalksToTheFirstControlOfTheFirstDestination) {
    Rig rig;
    // Each name is followed by a line break, the last one too, so a list of one entry still ends
    // in one.
    EXPECT_EQ(rig.cursor.device_list(), "Card A\r\nCard B\r\n");
    EXPECT_EQ(rig.cursor.destination_list(), "Speakers\r\nRecording\r\n");
    EXPECT_EQ(rig.cursor.source_list(), "Wave\r\nMicrophone\r\n");
    EXPECT_EQ(rig.cursor.control_list(), "Volume\r\nMute\r\n");
    EXPECT_EQ(rig.cursor.device(), 0);
    EXPECT_EQ(rig.cursor.destination(), 0);
    // -1 means that no source is selected and the destination itself is the current line, which is
    // why the type below is that of Speakers.
    EXPECT_EQ(rig.cursor.source(), -1);
    EXPECT_EQ(rig.cursor.line_type(), kSpeakers);
    EXPECT_EQ(rig.cursor.control(), 0);
    EXPECT_EQ(rig.cursor.control_type(), kVolume);
    EXPECT_EQ(rig.cursor.channel_count(), 2);
    EXPECT_EQ(rig.cursor.item_list(), "");
}

TEST(MixerCursor, DevicesByNameAndAnUnknownNameSelectsDeviceZero) {
    Rig rig;
    rig.cursor.select_device_named("Card B");
    EXPECT_EQ(rig.cursor.device(), 1);
    EXPECT_EQ(rig.cursor.destination_list(), "Master\r\n");
    EXPECT_EQ(rig.cursor.source_list(), "");
    EXPECT_EQ(rig.cursor.control_list(), "Volume\r\n");
    // Devices differ from destinations and controls here: an unknown name falls back to index 0
    // instead of -1. The lists are then those of Card A again, so the fallback makes the whole
    // walk down anew.
    rig.cursor.select_device_named("Card C");
    EXPECT_EQ(rig.cursor.device(), 0);
    EXPECT_EQ(rig.cursor.destination_list(), "Speakers\r\nRecording\r\n");
    EXPECT_EQ(rig.cursor.control_list(), "Volume\r\nMute\r\n");
}

TEST(MixerCursor, DestinationsSourcesAndLines) {
    Rig rig;
    rig.cursor.select_destination_named("Recording");
    EXPECT_EQ(rig.cursor.source_list(), "Microphone\r\nLine In\r\n");
    EXPECT_EQ(rig.cursor.control_list(), "Input\r\n");
    rig.cursor.select_source_named("Line In");
    EXPECT_EQ(rig.cursor.source(), 1);
    EXPECT_EQ(rig.cursor.line_type(), kLineIn);
    EXPECT_EQ(rig.cursor.control_list(), "");  // a line without controls
    EXPECT_EQ(rig.cursor.control(), -1);
    rig.cursor.select_source_named("");  // the destination itself
    EXPECT_EQ(rig.cursor.source(), -1);
    EXPECT_EQ(rig.cursor.line_type(), kRecording);
    EXPECT_EQ(rig.cursor.control_list(), "Input\r\n");
    // An unknown destination deselects; a source then selects destination 0 first.
    rig.cursor.select_destination_named("Headphones");
    EXPECT_EQ(rig.cursor.destination(), -1);
    EXPECT_EQ(rig.cursor.line_type(), -1);
    EXPECT_EQ(rig.cursor.control_list(), "");
    EXPECT_EQ(rig.cursor.source_list(), "");
    EXPECT_EQ(rig.cursor.value(), 0);
    rig.cursor.select_source_named("Wave");
    EXPECT_EQ(rig.cursor.destination(), 0);
    EXPECT_EQ(rig.cursor.source(), 0);
    EXPECT_EQ(rig.cursor.line_type(), kWave);
    // By component type: the first line of the table (destinations first,
    // then sources destination by destination) of that type.
    rig.cursor.select_line_of_type(kMicrophone);
    // Both destinations have a microphone line. The one under Speakers comes first, at index 1
    // behind Wave.
    EXPECT_EQ(rig.cursor.destination(), 0);
    EXPECT_EQ(rig.cursor.source(), 1);
    rig.cursor.select_line_of_type(kRecording);
    EXPECT_EQ(rig.cursor.destination(), 1);
    EXPECT_EQ(rig.cursor.source(), -1);
    // A type that no line has clears the destination too, and does not leave the Recording line
    // selected before.
    rig.cursor.select_line_of_type(0x9999);
    EXPECT_EQ(rig.cursor.destination(), -1);
    EXPECT_EQ(rig.cursor.line_type(), -1);
}

TEST(MixerCursor, HalfOfA64StepVolumeIsRaw32768) {
    Rig rig;
    rig.cursor.select_control_named("Volume");
    rig.cursor.set_value(0.5);
    // 32 steps of 65535 / 64 = 32767.5, rounded half to even (0.75: 48 steps, 49151.25).
    EXPECT_EQ(rig.raw(rig.control_id("Speakers", "Volume"), 2), (std::vector<int64_t>{32768, 32768}));
    // 32768 / 65535 is slightly more than 0.5, so an exact 0.5 shows that reading goes back to the
    // nearest step: 32 of 64.
    EXPECT_EQ(rig.cursor.value(), 0.5);
    // Values are held in 0 ... 1, and a value in the same step writes nothing.
    rig.cursor.set_value(7);
    // 7 is held to 1, which is step 64 and so raw 65535. Both channels change because no single
    // channel has been selected.
    EXPECT_EQ(rig.raw(rig.control_id("Speakers", "Volume"), 2), (std::vector<int64_t>{65535, 65535}));
    EXPECT_EQ(rig.cursor.value(), 1);
    rig.cursor.set_value(-1);
    EXPECT_EQ(rig.cursor.value(), 0);
}

TEST(MixerCursor, OneChannelOrAll) {
    Rig rig;
    rig.cursor.select_source_named("Wave");
    const uint32_t id = rig.control_id("Wave", "Volume");
    rig.cursor.select_channel(1);
    EXPECT_EQ(rig.cursor.value(), 0.5);  // 32768 is step 32 of 64
    rig.cursor.set_value(0.25);
    // 0.25 is 16 steps of 65535 / 64 = 16383.75, rounded to 16384. Channel 0 keeps its 65535.
    EXPECT_EQ(rig.raw(id, 2), (std::vector<int64_t>{65535, 16384}));
    rig.cursor.select_channel(0);
    EXPECT_EQ(rig.cursor.value(), 1);
    // -1, or a channel beyond the control's, is every channel at once.
    rig.cursor.select_channel(2);
    rig.cursor.set_value(0.75);
    // 48 steps give 49151.25, rounded down to 49151. Channel 2 does not exist on this two-channel
    // line, so both values are written.
    EXPECT_EQ(rig.raw(id, 2), (std::vector<int64_t>{49151, 49151}));
}

TEST(MixerCursor, ASwitchIsOnAbove0Point5) {
    Rig rig;
    rig.cursor.select_control_named("Mute");
    // The Speakers line has two channels, but a uniform control has one value for all of them and
    // counts as one channel.
    EXPECT_EQ(rig.cursor.channel_count(), 1);  // uniform
    const uint32_t id = rig.control_id("Speakers", "Mute");
    EXPECT_EQ(rig.cursor.value(), 1);
    // A switch has only the raw values 0 and 1, so 0.4 is stored as 0 and reads back as 0, not as
    // 0.4.
    rig.cursor.set_value(0.4);
    EXPECT_EQ(rig.raw(id, 1), (std::vector<int64_t>{0}));
    EXPECT_EQ(rig.cursor.value(), 0);
    rig.cursor.set_value(0.6);
    EXPECT_EQ(rig.raw(id, 1), (std::vector<int64_t>{1}));
    EXPECT_EQ(rig.cursor.value(), 1);
}

TEST(MixerCursor, SelectorItemsExcludeEachOther) {
    Rig rig;
    rig.cursor.select_destination_named("Recording");
    rig.cursor.select_control_of_type(kSelector);
    EXPECT_EQ(rig.cursor.control_type(), kSelector);
    EXPECT_EQ(rig.cursor.item_list(), "Microphone\r\nLine In\r\nCD\r\n");
    const uint32_t id = rig.control_id("Recording", "Input");
    EXPECT_EQ(rig.cursor.value(), 1);  // item 0, Microphone, is on
    rig.cursor.select_item_named("CD");
    EXPECT_EQ(rig.cursor.value(), 0);
    rig.cursor.set_value(1);
    // Switching CD on also clears Microphone, which was on from the setup: the raw values go from
    // 1, 0, 0 to 0, 0, 1.
    EXPECT_EQ(rig.raw(id, 3), (std::vector<int64_t>{0, 0, 1}));
    rig.cursor.set_value(0);  // turning an item off changes nothing
    EXPECT_EQ(rig.raw(id, 3), (std::vector<int64_t>{0, 0, 1}));
    rig.cursor.select_item_named("Line In");
    rig.cursor.set_value(1);
    EXPECT_EQ(rig.raw(id, 3), (std::vector<int64_t>{0, 1, 0}));
    // An unknown item is none: it reads 0 and takes nothing.
    rig.cursor.select_item_named("Tape");
    EXPECT_EQ(rig.cursor.item(), -1);
    EXPECT_EQ(rig.cursor.value(), 0);
    rig.cursor.set_value(1);
    EXPECT_EQ(rig.raw(id, 3), (std::vector<int64_t>{0, 1, 0}));
}

TEST(MixerCursor, ASignedRangeIsNormalisedFromItsMinimum) {
    Rig rig;
    rig.cursor.select_device_named("Card B");
    EXPECT_EQ(rig.cursor.value(), 0.5);  // -50 of -100 ... 0
    rig.cursor.set_value(0.2);
    // 0.2 of 100 steps is step 20, counted up from the minimum: -100 + 20 = -80.
    EXPECT_EQ(rig.raw(rig.control_id("Master", "Volume"), 1), (std::vector<int64_t>{-80}));
    // 0.2 has no exact binary form, so the comparison allows for the last bits; the 0.5 above is
    // exact.
    EXPECT_DOUBLE_EQ(rig.cursor.value(), 0.2);
}

TEST(MixerCursor, UnknownControlsSelectNone) {
    Rig rig;
    rig.cursor.select_control_named("Bass");
    EXPECT_EQ(rig.cursor.control(), -1);
    EXPECT_EQ(rig.cursor.control_type(), -1);
    EXPECT_EQ(rig.cursor.channel_count(), 0);
    EXPECT_EQ(rig.cursor.value(), 0);
    // The line stays selected when its control is not found, so a search by type can still
    // succeed: Mute is at index 1.
    rig.cursor.select_control_of_type(kMute);
    EXPECT_EQ(rig.cursor.control(), 1);
    // A selector does exist, but on the Recording line. The search covers the controls of the
    // current line only.
    rig.cursor.select_control_of_type(kSelector);
    EXPECT_EQ(rig.cursor.control(), -1);
}

TEST(MixerSetup, ADamagedFileIsOneReason) {
    // The reasons are compared word for word. Places are counted from 1, so the first device is
    // "device 1", and the path goes down only as far as the faulty object.
    const struct {
        const char* json;
        const char* reason;
    } cases[] = {
        {"{\"devices\": [", "not JSON: parse error at line 1, column 14: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal"},
        {"[]", "the file: an object {...} was expected"},
        {"{}", "the file: \"devices\" must be given"},
        {"{\"devices\": [{\"name\": 3}]}", "device 1: \"name\" must be a text"},
        {"{\"devices\": [{\"name\": \"A\", \"colour\": 1}]}", "device 1: \"colour\" is not a member of it"},
        {"{\"devices\": [{\"name\": \"A\", \"destinations\": [{\"name\": \"S\", \"sources\": [{\"name\": \"W\", \"sources\": []}]}]}]}",
         "device 1, destination 1, source 1: \"sources\" is not a member of it"},
        {"{\"devices\": [{\"name\": \"A\", \"destinations\": [{\"name\": \"S\", \"channels\": 0}]}]}",
         "device 1, destination 1: \"channels\" must be a whole number from 1 to 32"},
        {"{\"devices\": [{\"name\": \"A\", \"destinations\": [{\"name\": \"S\", \"channels\": 2, \"controls\": [{\"name\": \"V\", \"type\": 1, \"values\": [1]}]}]}]}",
         "device 1, destination 1, control 1: \"values\" must hold 2 raw values (2 channels x 1 items), not 1"},
        {"{\"devices\": [{\"name\": \"A\", \"destinations\": [{\"name\": \"S\", \"controls\": [{\"name\": \"V\"}]}]}]}",
         "device 1, destination 1, control 1: \"type\" must be given (the control type)"},
        {"{\"devices\": [{\"name\": \"A\", \"destinations\": [{\"name\": \"S\", \"controls\": [{\"name\": \"V\", \"type\": 1, \"uniform\": true, \"items\": [\"a\", \"b\"], \"values\": [1, 2, 3]}]}]}]}",
         "device 1, destination 1, control 1: \"values\" must hold 2 raw values (one per item: the control is uniform), not 3"},
        {"{\"devices\": [{\"name\": \"A\", \"destinations\": [{\"name\": \"S\", \"controls\": [{\"name\": \"V\", \"type\": 1, \"values\": [1.5]}]}]}]}",
         "device 1, destination 1, control 1: \"value\" must be a whole number from -2147483648 to 4294967295"},
        {"{\"devices\": [{\"name\": \"A\", \"destinations\": [{\"name\": \"S\", \"controls\": [{\"name\": \"V\", \"type\": 1, \"max\": 99999999999}]}]}]}",
         "device 1, destination 1, control 1: \"max\" must be a whole number from -2147483648 to 4294967295"},
    };
    for (const auto& c : cases) {
        Result<SimulatedMixerSetup> s = parse_mixer_setup(c.json);
        // This has to end the test on failure, because error() on the next line is meant for a
        // result that holds one.
        ASSERT_FALSE(s) << c.json;
        EXPECT_EQ(s.error(), c.reason) << c.json;
    }
    // Deep nesting is refused as JSON that is not a mixer, without exhausting the stack.
    const std::string deep = "{\"devices\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_FALSE(parse_mixer_setup(deep));
}

}  // namespace
}  // namespace kv
