/*
 * Turns a pair of GDK key values into one of the runtime's keys by trying two tables in turn. The
 * first knows keys by name (modifiers, navigation, keypad, function keys); the second knows
 * letters, digits and punctuation by their character. Both tables answer Key::none for a value
 * they lack, and that is what sends the translation on to its next attempt. The order of the
 * attempts decides the result where the current and the base value disagree.
 */
#include "platform/desktop/gdk_keys.h"

#include <gdk/gdkkeysyms.h>

namespace kv {

namespace {

// Keys whose value says which key it is, whatever the layout.
Key fixed_key(uint32_t keyval) {
    switch (keyval) {
        case GDK_KEY_Shift_L:
            return Key::shift;
        case GDK_KEY_Shift_R:
            return Key::right_shift;
        case GDK_KEY_Control_L:
            return Key::ctrl;
        case GDK_KEY_Control_R:
            return Key::right_ctrl;
        case GDK_KEY_Alt_L:
        case GDK_KEY_Meta_L:
            return Key::alt;
        case GDK_KEY_Alt_R:
        case GDK_KEY_Meta_R:
            return Key::right_alt;
        case GDK_KEY_Super_L:
            return Key::left_windows;
        case GDK_KEY_Super_R:
            return Key::right_windows;
        case GDK_KEY_Menu:
            return Key::application;
        case GDK_KEY_Caps_Lock:
            return Key::caps_lock;
        case GDK_KEY_Num_Lock:
            return Key::num_lock;
        case GDK_KEY_Scroll_Lock:
            return Key::scroll_lock;
        // X gives Break for Ctrl with Pause and Sys_Req for Alt with Print, so each pair shares
        // one key and a modifier does not change it.
        case GDK_KEY_Pause:
        case GDK_KEY_Break:
            return Key::pause;
        case GDK_KEY_Print:
        case GDK_KEY_Sys_Req:
            return Key::print;
        case GDK_KEY_Escape:
            return Key::escape;
        case GDK_KEY_Tab:
        // X sends this value instead of Tab while Shift is held; without it Shift+Tab would not be
        // found under its current value.
        case GDK_KEY_ISO_Left_Tab:
            return Key::tab;
        case GDK_KEY_BackSpace:
            return Key::backspace;
        case GDK_KEY_Return:
            return Key::enter;
        case GDK_KEY_space:
            return Key::space;
        case GDK_KEY_Home:
            return Key::home;
        case GDK_KEY_End:
            return Key::end;
        case GDK_KEY_Page_Up:
            return Key::page_up;
        case GDK_KEY_Page_Down:
            return Key::page_down;
        case GDK_KEY_Left:
            return Key::left;
        case GDK_KEY_Right:
            return Key::right;
        case GDK_KEY_Up:
            return Key::up;
        case GDK_KEY_Down:
            return Key::down;
        case GDK_KEY_Insert:
            return Key::insert;
        case GDK_KEY_Delete:
            return Key::del;
        case GDK_KEY_Clear:
            return Key::clear;
        // The keypad: its digits with Num Lock on, its navigation keys with
        // Num Lock off; both give the digit codes.
        case GDK_KEY_KP_Enter:
            return Key::keypad_enter;
        case GDK_KEY_KP_Multiply:
            return Key::keypad_multiply;
        case GDK_KEY_KP_Add:
            return Key::keypad_plus;
        case GDK_KEY_KP_Subtract:
            return Key::keypad_minus;
        case GDK_KEY_KP_Divide:
            return Key::keypad_divide;
        case GDK_KEY_KP_Decimal:
        case GDK_KEY_KP_Separator:
        case GDK_KEY_KP_Delete:
            return Key::keypad_decimal;
        case GDK_KEY_KP_Insert:
            return keypad_digit(0);
        case GDK_KEY_KP_End:
            return keypad_digit(1);
        case GDK_KEY_KP_Down:
            return keypad_digit(2);
        case GDK_KEY_KP_Page_Down:
            return keypad_digit(3);
        case GDK_KEY_KP_Left:
            return keypad_digit(4);
        // Begin is the middle key, 5, with Num Lock off.
        case GDK_KEY_KP_Begin:
            return keypad_digit(5);
        case GDK_KEY_KP_Right:
            return keypad_digit(6);
        case GDK_KEY_KP_Home:
            return keypad_digit(7);
        case GDK_KEY_KP_Up:
            return keypad_digit(8);
        case GDK_KEY_KP_Page_Up:
            return keypad_digit(9);
        default:
            break;
    }
    // The ten values are consecutive, so the distance from KP_0 is the digit: KP_7 gives
    // keypad_digit(7), the same as KP_Home above.
    if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9)
        return keypad_digit(static_cast<int>(keyval - GDK_KEY_KP_0));
    // The distance from F1 starts at 0 while function keys count from 1: F5 is 4 away and gives
    // function_key(5). F13 and above fall through to none.
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12)
        return function_key(static_cast<int>(keyval - GDK_KEY_F1) + 1);
    return Key::none;
}

// Letters, digits and punctuation by the key's unshifted value.
Key character_key(uint32_t base) {
    // Both cases end as the lower-case letter, since letter() is given only 'a' to 'z' here: 'Q'
    // becomes 'q'.
    if (base >= 'a' && base <= 'z') return letter(static_cast<char>(base));
    if (base >= 'A' && base <= 'Z') return letter(static_cast<char>(base - 'A' + 'a'));
    if (base >= '0' && base <= '9') return digit(static_cast<int>(base - '0'));
    switch (base) {
        case GDK_KEY_grave:
            return Key::grave;
        case GDK_KEY_minus:
            return Key::minus;
        case GDK_KEY_equal:
            return Key::equals;
        case GDK_KEY_backslash:
            return Key::backslash;
        case GDK_KEY_bracketleft:
            return Key::left_bracket;
        case GDK_KEY_bracketright:
            return Key::right_bracket;
        case GDK_KEY_semicolon:
            return Key::semicolon;
        case GDK_KEY_apostrophe:
            return Key::quote;
        case GDK_KEY_comma:
            return Key::comma;
        case GDK_KEY_period:
            return Key::period;
        case GDK_KEY_slash:
            return Key::slash;
        case GDK_KEY_less:
            return key_of_code(226);  // the extra key beside left Shift
        default:
            return Key::none;
    }
}

}  // namespace

// Returns the first match of four: the current value by name, the base value by name, the base
// value as a character, the current value as a character. On a US layout Shift+1 arrives as '!'
// with base '1', which neither named lookup knows, so the third gives digit(1).
KeyTranslation translate_gdk_key(uint32_t keyval, uint32_t base) {
    // AltGr comes first because neither table lists these two values. A plain right Alt gives the
    // same key but with altgr false, so the caller adds no Ctrl to it.
    if (keyval == GDK_KEY_ISO_Level3_Shift || keyval == GDK_KEY_Mode_switch)
        return {Key::right_alt, true};
    // The keypad's value changes with Num Lock; the base value would hide that.
    if (Key k = fixed_key(keyval); k != Key::none) return {k, false};
    if (Key k = fixed_key(base); k != Key::none) return {k, false};
    if (Key k = character_key(base); k != Key::none) return {k, false};
    // This serves layouts whose first group is not Latin: with a Cyrillic base value and a current
    // value of 'q', only the current value names a key. If it fails too, the key is Key::none.
    return {character_key(keyval), false};
}

}  // namespace kv
