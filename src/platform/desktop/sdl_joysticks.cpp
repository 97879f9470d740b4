/*
 * Polls joysticks through SDL on demand and reports changes to an observer. read passes a valid
 * number to read_device, which starts SDL's joystick part if needed, updates it, and reopens or
 * drops the device; tell then compares the result with the last one told. Handles stay open
 * between reads and are closed by the destructor.
 */
#include "platform/desktop/sdl_joysticks.h"

#include <SDL.h>

namespace kv {

namespace {

// Two missing readings are equal; a missing and a present one never are.
bool same(const std::optional<JoystickReading>& a, const std::optional<JoystickReading>& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    for (int i = 0; i < 3; ++i)
        if (a->axes[i].minimum != b->axes[i].minimum || a->axes[i].maximum != b->axes[i].maximum ||
            a->axes[i].position != b->axes[i].position)
            return false;
    return a->buttons == b->buttons;
}

}  // namespace

JoystickReading sdl_joystick_reading(std::span<const int16_t> axes, std::span<const bool> buttons) {
    JoystickReading r;
    for (size_t i = 0; i < 3 && i < axes.size(); ++i)
        r.axes[i] = JoystickAxis{0, 65535, int32_t{axes[i]} + 32768};
    for (size_t b = 0; b < 4 && b < buttons.size(); ++b)
        if (buttons[b]) r.buttons |= static_cast<uint8_t>(1u << b);
    return r;
}

SdlJoysticks::~SdlJoysticks() {
    if (start_ != Start::started) return;
    // The joysticks are closed before the subsystem that owns them is shut down.
    for (SDL_Joystick* j : open_)
        if (j) SDL_JoystickClose(j);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

std::optional<JoystickReading> SdlJoysticks::read(int number) {
    if (number < 0 || number >= kCount) return std::nullopt;
    std::optional<JoystickReading> reading = read_device(number);
    tell(number, reading);
    return reading;
}

std::optional<JoystickReading> SdlJoysticks::read_device(int number) {
    if (start_ == Start::not_yet) {
        // The window is GTK's, not SDL's: joysticks are read whatever has the focus.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        // A failed start is remembered and not tried again; later reads return nothing.
        start_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0 ? Start::started : Start::failed;
        // Nothing takes SDL's events here: they are not queued.
        if (start_ == Start::started) SDL_JoystickEventState(SDL_IGNORE);
    }
    if (start_ != Start::started) return std::nullopt;
    // Polls the devices (and finds those plugged in or out).
    SDL_JoystickUpdate();
    // A reference, so that closing and opening below update the stored handle.
    SDL_Joystick*& j = open_[number];
    if (j && !SDL_JoystickGetAttached(j)) {
        SDL_JoystickClose(j);
        j = nullptr;
    }
    if (!j && number < SDL_NumJoysticks()) j = SDL_JoystickOpen(number);
    if (!j) return std::nullopt;
    int16_t axes[3];
    const int axis_count = std::min(SDL_JoystickNumAxes(j), 3);
    for (int i = 0; i < axis_count; ++i)
        axes[i] = SDL_JoystickGetAxis(j, i);
    bool buttons[4];
    const int button_count = std::min(SDL_JoystickNumButtons(j), 4);
    for (int b = 0; b < button_count; ++b)
        buttons[b] = SDL_JoystickGetButton(j, b) != 0;
    // SDL reports a negative count on error, which becomes an empty span. Only the entries filled
    // above are passed on, since the arrays start uninitialised.
    return sdl_joystick_reading(std::span(axes, static_cast<size_t>(std::max(axis_count, 0))),
                                std::span(buttons, static_cast<size_t>(std::max(button_count, 0))));
}

void SdlJoysticks::tell(int number, const std::optional<JoystickReading>& reading) {
    // told_ starts out empty, so a joystick that is missing from the first read is not reported
    // until it appears.
    if (!observer_ || same(told_[number], reading)) return;
    told_[number] = reading;
    observer_(number, reading);
}

}  // namespace kv
