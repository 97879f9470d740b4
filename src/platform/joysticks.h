#pragma once
// The host's joysticks, numbers 0 ... 3: three raw axes with their ranges
// and four buttons. The runtime scales the axes, keeps a dead band and reads
// each joystick at most once per timer tick.
#include <array>
#include <cstdint>
#include <optional>

namespace kv {

struct JoystickAxis {
    int32_t minimum = 0;
    int32_t maximum = 0;  // a range of 2 or less: the axis is absent
    int32_t position = 0;
};

struct JoystickReading {
    std::array<JoystickAxis, 3> axes;  // x, y (smaller is forward), z
    uint8_t buttons = 0;               // button n in bit n - 1
};

class Joysticks {
  public:
    virtual ~Joysticks() = default;
    static constexpr int kCount = 4;
    // Absent when joystick `number` is not there or does not answer.
    virtual std::optional<JoystickReading> read(int number) = 0;
};

}  // namespace kv
