// The joystick elements: each takes the joystick's number (default 0) and
// answers from the program's joystick states (joystick_states.h).
#include "core/catalogue.h"
#include "core/element_form.h"
#include "core/exec.h"
#include "devices/joystick_states.h"
#include "library/integer_operand.h"
#include "platform/host.h"

namespace kv {

namespace {

// The joystick asked for, read for this tick; -1 outside 0 ... 3 (no device
// is touched then).
int joystick(int32_t number) {
    if (number < 0 || number >= Joysticks::kCount) return -1;
    joystick_states().update(host().joysticks, number);
    return number;
}

int operand() {
    return joystick(integer_operand(static_cast<double>(run_number())));
}

// The item's data word is the axis or button; it is read before the operand
// runs (self() is the running item only until then).
long double op_axis() {
    const int axis = self().data1;
    const int number = operand();
    return number < 0 ? 0.0 : joystick_states().axis(number, axis);
}
long double op_axis_of_first() {
    return joystick_states().axis(joystick(0), self().data1);
}
uint8_t op_button() {
    const int button = self().data1;
    const int number = operand();
    return number >= 0 && joystick_states().button(number, button) ? 1 : 0;
}
uint8_t op_button_of_first() {
    return joystick_states().button(joystick(0), self().data1) ? 1 : 0;
}

}  // namespace

void register_joystick_elements() {
    static constexpr int32_t kAxes[] = {id("joystick_x"), id("joystick_y"), id("joystick_z")};
    static constexpr int32_t kButtons[] = {id("joystick_button1"), id("joystick_button2"),
                                           id("joystick_button3"), id("joystick_button4")};
    static ElementForm axes[3], buttons[4];
    for (int32_t i = 0; i < 3; ++i) {
        axes[i] = forms::optional(Callback(op_axis), Callback(op_axis_of_first), ResultType::kNumber);
        axes[i].data1 = i;
        register_form(kAxes[i], ResultType::kNumber, &axes[i]);
    }
    for (int32_t i = 0; i < 4; ++i) {
        buttons[i] =
            forms::optional(Callback(op_button), Callback(op_button_of_first), ResultType::kNumber);
        buttons[i].data1 = i;
        register_form(kButtons[i], ResultType::kLogic, &buttons[i]);
    }
}

}  // namespace kv
