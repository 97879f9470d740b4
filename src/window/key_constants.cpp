/*
 * Gives the language's key names their virtual-key codes, both as number constants a program can
 * evaluate and through a lookup by element ID. Both ways read the same two tables: one indexed by
 * an ID's distance from the first key, one searched for the right-hand modifiers. The order of the
 * first table is thus tied to the order of the IDs.
 */
#include "window/key_constants.h"

#include <array>

#include "core/element_form.h"
#include "platform/keys.h"

namespace kv {

namespace {

// The key constants from vk_f1 to vk_space have consecutive IDs.
constexpr int32_t kFirstKey = id("vk_f1");
constexpr int32_t kLastKey = id("vk_space");

// Keys of the IDs kFirstKey ... kLastKey, in order.
constexpr std::array<Key, kLastKey - kFirstKey + 1> kKeys = [] {
    // The groups below make 12 + 26 + 10 + 7 + 9 + 1 + 35 = 100 entries. This runs at compile
    // time, so one entry too many stops the build, while one too few would leave a
    // zero-initialised key at the end.
    std::array<Key, kLastKey - kFirstKey + 1> k{};
    size_t i = 0;
    for (int f = 1; f <= 12; ++f)
        k[i++] = function_key(f);
    for (char c = 'a'; c <= 'z'; ++c)
        k[i++] = letter(c);
    for (int d = 0; d <= 9; ++d)
        k[i++] = keypad_digit(d);
    for (Key key : {Key::keypad_decimal, Key::keypad_plus, Key::keypad_minus, Key::keypad_multiply,
                    Key::keypad_divide, Key::keypad_enter, Key::num_lock})
        k[i++] = key;
    for (int d = 1; d <= 9; ++d)
        k[i++] = digit(d);
    // Zero comes after nine here, whereas the keypad digits start with zero.
    k[i++] = digit(0);
    for (Key key : {Key::grave,        Key::minus,         Key::equals,       Key::backslash,
                    Key::left_bracket, Key::right_bracket, Key::semicolon,    Key::quote,
                    Key::comma,        Key::period,        Key::slash,        Key::escape,
                    Key::tab,          Key::caps_lock,     Key::left_windows, Key::backspace,
                    Key::enter,        Key::application,   Key::left,         Key::right,
                    Key::up,           Key::down,          Key::insert,       Key::del,
                    Key::home,         Key::end,           Key::page_up,      Key::page_down,
                    Key::print,        Key::scroll_lock,   Key::pause,        Key::shift,
                    Key::ctrl,         Key::alt,           Key::space})
        k[i++] = key;
    return k;
}();

// The right-hand modifier keys.
constexpr struct {
    int32_t id;
    Key key;
} kRightKeys[] = {{id("vk_rwin"), Key::right_windows},
                  {id("vk_rshift"), Key::right_shift},
                  {id("vk_rctrl"), Key::right_ctrl},
                  {id("vk_ralt"), Key::right_alt}};

}  // namespace

// The range test comes first, so the index cannot be negative. With f1 at distance 0, an ID at
// distance 2 gives function_key(3).
int32_t key_constant_code(int32_t id) {
    if (id >= kFirstKey && id <= kLastKey)
        return code_of(kKeys[static_cast<size_t>(id - kFirstKey)]);
    for (const auto& k : kRightKeys)
        if (k.id == id) return code_of(k.key);
    return -1;
}

// The forms are built once, on the first call, and stay in place because their addresses are
// registered. The right-hand keys follow the main table, from index kKeys.size() on; the loops
// that register must use the same offsets.
void register_key_constants() {
    static const auto forms = [] {
        std::array<ElementForm, kKeys.size() + std::size(kRightKeys)> f;
        for (size_t i = 0; i < kKeys.size(); ++i)
            f[i] = forms::constant(code_of(kKeys[i]));
        for (size_t i = 0; i < std::size(kRightKeys); ++i)
            f[kKeys.size() + i] = forms::constant(code_of(kRightKeys[i].key));
        return f;
    }();
    for (int32_t id = kFirstKey; id <= kLastKey; ++id)
        register_form(id, ResultType::kNumber, &forms[static_cast<size_t>(id - kFirstKey)]);
    for (size_t i = 0; i < std::size(kRightKeys); ++i)
        register_form(kRightKeys[i].id, ResultType::kNumber, &forms[kKeys.size() + i]);
}

}  // namespace kv
