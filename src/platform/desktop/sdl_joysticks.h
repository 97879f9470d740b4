#pragma once
// The desktop's joysticks on SDL2: joystick n is SDL's joystick device n
// (0 ... 3), opened when it is first read and again after it was unplugged.
// SDL's joystick part starts at the first read, so a program that never
// reads a joystick never starts it. Axes 0, 1 and 2 are x, y and z, each
// -32768 ... 32767 in SDL and 0 ... 65535 here (an axis the joystick lacks
// has no range); buttons 0 ... 3 are buttons 1 ... 4.
#include <array>
#include <functional>
#include <optional>
#include <span>

#include "platform/joysticks.h"

struct _SDL_Joystick;

namespace kv {

// A reading from SDL's values: the axes (as many as the joystick has) and
// the buttons (as many as it has).
JoystickReading sdl_joystick_reading(std::span<const int16_t> axes, std::span<const bool> buttons);

class SdlJoysticks final : public Joysticks {
  public:
    // Told every reading that differs from the last one told for that
    // joystick (missing: none), for --record.
    using Observer = std::function<void(int number, const std::optional<JoystickReading>& reading)>;

    SdlJoysticks() = default;
    ~SdlJoysticks() override;
    SdlJoysticks(const SdlJoysticks&) = delete;
    SdlJoysticks& operator=(const SdlJoysticks&) = delete;

    std::optional<JoystickReading> read(int number) override;
    void set_observer(Observer observer) { observer_ = std::move(observer); }

  private:
    std::optional<JoystickReading> read_device(int number);
    void tell(int number, const std::optional<JoystickReading>& reading);

    enum class Start { not_yet, started, failed };
    Start start_ = Start::not_yet;
    std::array<_SDL_Joystick*, kCount> open_{};
    Observer observer_;
    std::array<std::optional<JoystickReading>, kCount> told_{};
};

}  // namespace kv
