/*
 * Translates between key names and keys in both directions. Letters, digits and function keys go
 * by rule, the other names come from one table that both functions search, and a key without a
 * name is written as its decimal code, a form that key_of_name also reads.
 */
#include "platform/key_names.h"

#include <charconv>

namespace kv {

namespace {

struct Named {
    std::string_view name;
    Key key;
};

// Names are matched exactly, in lower case. One that began with a digit would never be found,
// since key_of_name takes such words as codes first.
constexpr Named kNames[] = {
    {"left", Key::left},
    {"right", Key::right},
    {"up", Key::up},
    {"down", Key::down},
    {"enter", Key::enter},
    {"esc", Key::escape},
    {"space", Key::space},
    {"tab", Key::tab},
    {"backspace", Key::backspace},
    {"shift", Key::shift},
    {"rshift", Key::right_shift},
    {"ctrl", Key::ctrl},
    {"rctrl", Key::right_ctrl},
    {"alt", Key::alt},
    {"ralt", Key::right_alt},
    {"pause", Key::pause},
    {"numlock", Key::num_lock},
    {"capslock", Key::caps_lock},
    {"scrolllock", Key::scroll_lock},
    {"insert", Key::insert},
    {"delete", Key::del},
    {"home", Key::home},
    {"end", Key::end},
    {"pageup", Key::page_up},
    {"pagedown", Key::page_down},
};

}  // namespace

std::optional<Key> key_of_name(std::string_view word) {
    if (word.empty()) return std::nullopt;
    if (word.size() == 1 && word[0] >= 'a' && word[0] <= 'z') return letter(word[0]);
    // A number is always a code (so 1 ... 9 are codes too); the digit keys
    // have names of their own.
    if (word.size() == 6 && word.starts_with("digit") && word[5] >= '0' && word[5] <= '9')
        return digit(word[5] - '0');
    if (word[0] >= '0' && word[0] <= '9') {
        unsigned code = 0;
        auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), code);
        // The whole word must be a number up to 255: 13 is a code, while 12x and 256 are refused.
        if (error != std::errc() || end != word.data() + word.size() || code > 255)
            return std::nullopt;
        return key_of_code(static_cast<uint8_t>(code));
    }
    // A lone f has already been taken as a letter. f12 passes, while f13 or f1x falls through to
    // the table and finds nothing.
    if (word[0] == 'f' && word.size() <= 3) {
        unsigned n = 0;
        auto [end, error] = std::from_chars(word.data() + 1, word.data() + word.size(), n);
        if (error == std::errc() && end == word.data() + word.size() && n >= 1 && n <= 12)
            return function_key(static_cast<int>(n));
    }
    for (const Named& n : kNames)
        if (n.name == word) return n.key;
    return std::nullopt;
}

std::string name_of_key(Key key) {
    const uint8_t code = code_of(key);
    if (key >= Key::a && code <= code_of(Key::a) + 25)
        return std::string(1, static_cast<char>('a' + (code - code_of(Key::a))));
    if (key >= Key::f1 && code <= code_of(Key::f1) + 11)
        return "f" + std::to_string(code - code_of(Key::f1) + 1);
    for (const Named& n : kNames)
        if (n.key == key) return std::string(n.name);
    // The prefix keeps a digit key apart from a code: a bare 5 would be read back as code 5.
    if (key >= Key::digit_0 && code <= code_of(Key::digit_0) + 9)
        return "digit" + std::string(1, static_cast<char>('0' + (code - code_of(Key::digit_0))));
    return std::to_string(code);
}

}  // namespace kv
