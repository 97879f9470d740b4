// The joystick rules on a joystick of the test's: scaling, the dead band,
// one reading per tick and the wait after a failure.
#include "devices/joystick_states.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kv {
namespace {

class TestJoysticks final : public Joysticks {
  public:
    std::optional<JoystickReading> reading[kCount];
    int reads[kCount] = {};
    std::optional<JoystickReading> read(int number) override {
        ++reads[number];
        return reading[number];
    }
    void set(int number, int32_t x, int32_t y, int32_t z, uint8_t buttons, int32_t min = 0,
             int32_t max = 65535) {
        JoystickReading r;
        r.axes = {JoystickAxis{min, max, x}, JoystickAxis{min, max, y}, JoystickAxis{min, max, z}};
        r.buttons = buttons;
        reading[number] = r;
    }
};

struct Axes {
    double x, y, z;
};

Axes axes_of(JoystickStates& s, TestJoysticks& j, int number) {
    s.update(j, number);
    return {s.axis(number, 0), s.axis(number, 1), s.axis(number, 2)};
}

TEST(JoystickStates, AxesAreScaledToPlusMinusOneWithYForward) {
    const struct {
        int32_t raw;
        double x, y;
    } cases[] = {
        {32767, 0, 0}, {0, -1, 1}, {65535, 1, -1}, {16384, -0.5, 0.5}, {49151, 0.5, -0.5},
        {1000, -0.969, 0.969},
    };
    for (const auto& c : cases) {
        TestJoysticks j;
        JoystickStates s;
        j.set(0, c.raw, c.raw, c.raw, 0);
        const Axes a = axes_of(s, j, 0);
        EXPECT_DOUBLE_EQ(a.x, c.x) << c.raw;
        EXPECT_DOUBLE_EQ(a.y, c.y) << c.raw;
        EXPECT_DOUBLE_EQ(a.z, c.x) << c.raw;
        if (c.x == 0) {
            EXPECT_FALSE(std::signbit(a.x)) << "centred is 0, not -0";
        }
    }
    // Another range, positions outside it clamped, an axis of range 2 absent.
    TestJoysticks j;
    JoystickStates s;
    JoystickReading r;
    r.axes = {JoystickAxis{-100, 99, 99}, JoystickAxis{-100, 99, -500}, JoystickAxis{0, 1, 1}};
    j.reading[2] = r;
    const Axes a = axes_of(s, j, 2);
    EXPECT_DOUBLE_EQ(a.x, 0.99);
    EXPECT_DOUBLE_EQ(a.y, 1.0);
    EXPECT_DOUBLE_EQ(a.z, 0.0);
}

TEST(JoystickStates, SmallChangesStayInTheDeadBand) {
    TestJoysticks j;
    JoystickStates s;
    j.set(0, 32767, 32767, 32767, 0);
    EXPECT_DOUBLE_EQ(axes_of(s, j, 0).x, 0);
    // 65536 / 512 = 128: a change of 100, or of exactly 128, is jitter.
    for (const int32_t raw : {32867, 32895, 32639}) {
        s.tick();
        j.set(0, raw, 32767, 32767, 0);
        EXPECT_DOUBLE_EQ(axes_of(s, j, 0).x, 0) << raw;
    }
    s.tick();
    j.set(0, 32896, 32767, 32767, 0);  // 129 from the last reading that counted
    EXPECT_DOUBLE_EQ(axes_of(s, j, 0).x, 0.004);
    // The band is around the position that last counted, not the last one read.
    s.tick();
    j.set(0, 32996, 32767, 32767, 0);
    EXPECT_DOUBLE_EQ(axes_of(s, j, 0).x, 0.004);
}

TEST(JoystickStates, TheFirstReadingCountsWhateverTheDeadBand) {
    TestJoysticks j;
    JoystickStates s;
    j.set(1, 50, 50, 50, 0);  // within 128 of nothing read yet
    EXPECT_DOUBLE_EQ(axes_of(s, j, 1).x, -0.998);
}

TEST(JoystickStates, OneReadingPerTickAndButtonsAsBits) {
    TestJoysticks j;
    JoystickStates s;
    j.set(3, 0, 0, 0, 0b1010);
    for (int i = 0; i < 5; ++i)
        s.update(j, 3);
    EXPECT_EQ(j.reads[3], 1);
    EXPECT_FALSE(s.button(3, 0));
    EXPECT_TRUE(s.button(3, 1));
    EXPECT_FALSE(s.button(3, 2));
    EXPECT_TRUE(s.button(3, 3));
    j.set(3, 65535, 0, 0, 0b0101);
    s.update(j, 3);
    EXPECT_DOUBLE_EQ(s.axis(3, 0), -1);  // the reading of this tick stands
    s.tick();
    s.update(j, 3);
    EXPECT_EQ(j.reads[3], 2);
    EXPECT_DOUBLE_EQ(s.axis(3, 0), 1);
    EXPECT_TRUE(s.button(3, 0));
    EXPECT_TRUE(s.button(3, 2));
    EXPECT_FALSE(s.button(3, 3));
    EXPECT_EQ(j.reads[0], 0);  // the others are not touched
}

TEST(JoystickStates, AMissingJoystickIsCentredAndLeftAloneForNinetyTicks) {
    TestJoysticks j;
    JoystickStates s;
    j.set(0, 0, 0, 0, 15);
    s.update(j, 0);
    EXPECT_DOUBLE_EQ(s.axis(0, 0), -1);
    j.reading[0].reset();
    s.tick();
    s.update(j, 0);
    EXPECT_EQ(j.reads[0], 2);
    EXPECT_DOUBLE_EQ(s.axis(0, 0), 0);
    EXPECT_DOUBLE_EQ(s.axis(0, 1), 0);
    EXPECT_FALSE(s.button(0, 0));
    // Plugged in again, it is not asked until its wait has run down: the
    // counter of 90 runs to -1 in 91 ticks.
    j.set(0, 0, 0, 0, 15);
    for (int t = 1; t <= 90; ++t) {
        s.tick();
        s.update(j, 0);
    }
    EXPECT_EQ(j.reads[0], 2);
    EXPECT_DOUBLE_EQ(s.axis(0, 0), 0);
    s.tick();
    s.update(j, 0);
    EXPECT_EQ(j.reads[0], 3);
    // Back where it was before it went missing: the reading counts.
    EXPECT_DOUBLE_EQ(s.axis(0, 0), -1);
    EXPECT_TRUE(s.button(0, 3));
}

}  // namespace
}  // namespace kv
