// SDL's joystick values as the runtime's raw readings, and --record's lines
// of them, which a headless replay reads back as the same readings.
#include "platform/desktop/sdl_joysticks.h"

#include <gtest/gtest.h>

#include "platform/desktop/event_recorder.h"
#include "platform/event_script.h"
#include "support/temp_tree.h"

namespace kv {
namespace {

TEST(SdlJoysticks, AxesBecomeRawPositionsOfZeroToFullAndButtonsBits) {
    // Raw positions are SDL's signed values shifted up by 32768, so -32768 becomes 0, 0 becomes
    // 32768 and 32767 becomes 65535.
    const int16_t axes[] = {-32768, 32767, 0, 1234};
    const bool buttons[] = {true, false, true, true, true};
    const JoystickReading r = sdl_joystick_reading(axes, buttons);
    for (const JoystickAxis& a : r.axes) {
        EXPECT_EQ(a.minimum, 0);
        EXPECT_EQ(a.maximum, 65535);
    }
    EXPECT_EQ(r.axes[0].position, 0);
    EXPECT_EQ(r.axes[1].position, 65535);
    EXPECT_EQ(r.axes[2].position, 32768);
    // The first button is the lowest bit: buttons 1, 3 and 4 are down, giving 1 + 4 + 8.
    EXPECT_EQ(r.buttons, 0b1101);  // button 5 is not one of the four

    // A joystick of two axes and one button: z has no range.
    const int16_t two[] = {100, -100};
    const bool one[] = {true};
    const JoystickReading small = sdl_joystick_reading(two, one);
    EXPECT_EQ(small.axes[0].position, 32868);
    // JoystickStates takes an axis whose range spans two positions or fewer as absent, so a
    // missing z must stay within that.
    EXPECT_LE(small.axes[2].maximum - small.axes[2].minimum + 1, 2);
    EXPECT_EQ(small.buttons, 1);
}

void ignore_failure(const std::string&) {}

TEST(SdlJoysticks, ARecordingOfReadingsReplaysThem) {
    test::TempTree tree;
    EventRecorder recorder;
    ASSERT_TRUE(recorder.open(tree.path("rec.ev"), ignore_failure));
    const int16_t axes[] = {-32768, 32767};
    const bool buttons[] = {false, true};
    const JoystickReading r = sdl_joystick_reading(axes, buttons);
    // Each line opens with the count of timer messages observed so far, hence 1 for the reading
    // and 2 for the loss.
    recorder.observe(TimerMessage{});
    recorder.observe_joystick(2, r);
    recorder.observe(TimerMessage{});
    recorder.observe_joystick(2, std::nullopt);
    // The recorder is still open here, so its lines must reach the file as they are observed, not
    // at closing.
    EXPECT_EQ(tree.read("rec.ev"), "1 joystick 2 0 65535 32767 2\n2 joystick 2 none\n");
    const Result<std::vector<ScriptedEvent>> back = parse_event_script(tree.read("rec.ev"));
    ASSERT_TRUE(back) << back.error();
    ASSERT_EQ(back->size(), 2u);
    // Both optionals are checked first because the next line dereferences them.
    ASSERT_TRUE((*back)[0].joystick && (*back)[0].joystick->reading);
    const JoystickReading& replayed = *(*back)[0].joystick->reading;
    EXPECT_EQ(replayed.axes[0].position, 0);
    EXPECT_EQ(replayed.axes[1].position, 65535);
    EXPECT_EQ(replayed.axes[2].position, 32767);  // no z: centred
    EXPECT_EQ(replayed.buttons, 2);
    // A joystick recorded as "none" comes back as a joystick event without a reading.
    EXPECT_FALSE((*back)[1].joystick->reading);
}

TEST(SdlJoysticks, NumbersOutsideTheFourReadAsMissingWithoutStartingSdl) {
    SdlJoysticks joysticks;
    int told = 0;
    // Counts the observer's calls: 4 and -1 lie just outside 0 to 3 and must be turned away
    // without telling it.
    joysticks.set_observer([&](int, const std::optional<JoystickReading>&) { ++told; });
    EXPECT_EQ(joysticks.read(4), std::nullopt);
    EXPECT_EQ(joysticks.read(-1), std::nullopt);
    EXPECT_EQ(told, 0);
}

}  // namespace
}  // namespace kv
