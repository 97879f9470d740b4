#pragma once
// The program's four joysticks (0 ... 3): axes scaled to -1 ... 1 in steps of
// 0.001 with a dead band against jitter, and four buttons. A joystick is
// read from the host at most once per timer tick, and one that does not
// answer reads as centred with no buttons and is left alone for 90 ticks.
#include <array>
#include <cstdint>

#include "platform/joysticks.h"

namespace kv {

class JoystickStates {
  public:
    static constexpr int kRetryTicks = 90;

    // Every timer tick: each joystick may be read again, and the wait of a
    // missing one runs down.
    void tick();
    // Reads joystick `number` (0 ... 3) unless it was read this tick or is
    // waiting after a failure.
    void update(Joysticks& joysticks, int number);

    // axis 0 x, 1 y (forward is positive), 2 z; button 0 ... 3.
    double axis(int number, int axis) const { return state_[number].axes[axis]; }
    bool button(int number, int button) const { return state_[number].buttons & (1u << button); }

  private:
    struct State {
        std::array<double, 3> axes{};
        uint8_t buttons = 0;
        std::array<int64_t, 3> last_raw{};
        // Set while the axes hold no reading (from the start, and after a
        // failure): the next reading counts whatever the dead band says.
        bool fresh = true;
        bool read_this_tick = false;
        int32_t retry = -1;  // while 0 or above, the host is not asked
    };
    std::array<State, Joysticks::kCount> state_{};
};

// The program's joysticks (one per run).
JoystickStates& joystick_states();

void register_joystick_elements();
// The joystick step of the timer tick.
void joystick_tick();

}  // namespace kv
