#pragma once
// The runtime's key codes: the virtual-key codes programs see, with the
// runtime's refinements (right Shift, Ctrl and Alt have codes of their own,
// the keypad's Enter is 173, and the keypad's keys with Num Lock off keep
// their digit codes). Every backend reports keys in these codes.
#include <cstdint>

namespace kv {

enum class Key : uint8_t {
    none = 0,
    backspace = 8,
    tab = 9,
    clear = 12,
    enter = 13,
    shift = 16,
    ctrl = 17,
    alt = 18,
    pause = 19,
    caps_lock = 20,
    escape = 27,
    space = 32,
    page_up = 33,
    page_down = 34,
    end = 35,
    home = 36,
    left = 37,
    up = 38,
    right = 39,
    down = 40,
    print = 42,
    insert = 45,
    del = 46,
    digit_0 = 48,  // ... digit_9 = 57: digit(n)
    a = 65,        // ... z = 90: letter('a' ... 'z')
    left_windows = 91,
    right_windows = 92,
    application = 93,
    keypad_0 = 96,  // ... keypad_9 = 105: keypad_digit(n)
    keypad_multiply = 106,
    keypad_plus = 107,
    keypad_minus = 109,
    keypad_decimal = 110,
    keypad_divide = 111,
    f1 = 112,  // ... f12 = 123: function_key(n)
    f10 = 121,
    num_lock = 144,
    scroll_lock = 145,
    right_shift = 161,
    right_ctrl = 163,
    right_alt = 165,
    keypad_enter = 173,
    semicolon = 186,
    equals = 187,
    comma = 188,
    minus = 189,
    period = 190,
    slash = 191,
    grave = 192,
    left_bracket = 219,
    backslash = 220,
    right_bracket = 221,
    quote = 222,
};

constexpr Key key_of_code(uint8_t code) {
    return static_cast<Key>(code);
}
constexpr uint8_t code_of(Key key) {
    return static_cast<uint8_t>(key);
}
// n: 0 ... 9.
constexpr Key digit(int n) {
    return key_of_code(static_cast<uint8_t>(code_of(Key::digit_0) + n));
}
constexpr Key keypad_digit(int n) {
    return key_of_code(static_cast<uint8_t>(code_of(Key::keypad_0) + n));
}
// c: 'a' ... 'z'.
constexpr Key letter(char c) {
    return key_of_code(static_cast<uint8_t>(code_of(Key::a) + (c - 'a')));
}
// n: 1 ... 12.
constexpr Key function_key(int n) {
    return key_of_code(static_cast<uint8_t>(code_of(Key::f1) + n - 1));
}

}  // namespace kv
