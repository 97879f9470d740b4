#include "devices/joystick_states.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// A value in thousandths, rounded to the nearest, ties to even; never -0.
double thousandths(double ratio) {
    return std::nearbyint(ratio * 1000.0) / 1000.0 + 0.0;
}

}  // namespace

void JoystickStates::tick() {
    for (State& s : state_) {
        s.read_this_tick = false;
        // Kept at -1 once run down, so that no run is long enough to wrap it.
        if (s.retry >= 0) --s.retry;
    }
}

void JoystickStates::update(Joysticks& joysticks, int number) {
    State& s = state_[number];
    if (s.read_this_tick) return;
    s.read_this_tick = true;
    if (s.retry >= 0) return;
    const std::optional<JoystickReading> reading = joysticks.read(number);
    if (!reading) {
        s.axes = {};
        s.buttons = 0;
        s.fresh = true;
        s.retry = kRetryTicks;
        return;
    }
    for (int i = 0; i < 3; ++i) {
        const JoystickAxis& a = reading->axes[i];
        const int64_t min = a.minimum, max = a.maximum;
        const int64_t range = max - min + 1;
        if (range <= 2) {
            s.axes[i] = 0;
            continue;
        }
        const int64_t position = std::clamp<int64_t>(a.position, min, max);
        const int64_t moved = position - s.last_raw[i];
        if (!s.fresh && moved <= range / 512 && moved >= -(range / 512)) continue;
        s.last_raw[i] = position;
        const double r = static_cast<double>(range);
        // y grows toward the player: pushing forward (a smaller raw y) is positive.
        s.axes[i] = i == 1 ? thousandths(static_cast<double>(max + min + 1 - 2 * position) / r)
                           : thousandths(static_cast<double>(2 * position - min - max - 1) / r);
    }
    s.fresh = false;
    s.buttons = reading->buttons & 0x0F;
}

JoystickStates& joystick_states() {
    static JoystickStates states;
    return states;
}

void joystick_tick() {
    joystick_states().tick();
}

}  // namespace kv
