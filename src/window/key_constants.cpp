#include "window/key_constants.h"

#include <array>

#include "core/element_form.h"

namespace kv {

namespace {

constexpr int32_t kFirstKey = 134;  // vk_f1
constexpr int32_t kLastKey = 233;   // vk_space

// Codes of the IDs 134 ... 233, in order.
constexpr std::array<int32_t, kLastKey - kFirstKey + 1> kCodes = [] {
    std::array<int32_t, kLastKey - kFirstKey + 1> c{};
    int32_t i = 0;
    for (int32_t f = 112; f <= 123; ++f)
        c[i++] = f;  // F1 ... F12
    for (int32_t a = 65; a <= 90; ++a)
        c[i++] = a;  // A ... Z
    for (int32_t k = 96; k <= 105; ++k)
        c[i++] = k;  // keypad 0 ... 9
    for (int32_t k : {110, 107, 109, 106, 111})
        c[i++] = k;  // keypad . + - * /
    c[i++] = 173;    // keypad Enter
    c[i++] = 144;    // Num Lock
    for (int32_t d = 49; d <= 57; ++d)
        c[i++] = d;  // digits 1 ... 9
    c[i++] = 48;     // digit 0
    for (int32_t k : {192, 189, 187, 220, 219, 221, 186, 222, 188, 190, 191})
        c[i++] = k;
    for (int32_t k : {27, 9,  20, 91, 8,  13, 93,  37, 39, 38, 40, 45,
                      46, 36, 35, 33, 34, 42, 145, 19, 16, 17, 18, 32})
        c[i++] = k;
    return c;
}();

// The right-hand modifier keys.
constexpr struct {
    int32_t id, code;
} kRightKeys[] = {{350, 92}, {351, 161}, {352, 163}, {353, 165}};

}  // namespace

int32_t key_constant_code(int32_t id) {
    if (id >= kFirstKey && id <= kLastKey) return kCodes[static_cast<size_t>(id - kFirstKey)];
    for (const auto& k : kRightKeys)
        if (k.id == id) return k.code;
    return -1;
}

void register_key_constants() {
    static const auto forms = [] {
        std::array<ElementForm, kCodes.size() + std::size(kRightKeys)> f;
        for (size_t i = 0; i < kCodes.size(); ++i)
            f[i] = forms::constant(kCodes[i]);
        for (size_t i = 0; i < std::size(kRightKeys); ++i)
            f[kCodes.size() + i] = forms::constant(kRightKeys[i].code);
        return f;
    }();
    for (int32_t id = kFirstKey; id <= kLastKey; ++id)
        register_form(id, ResultType::kNumber, &forms[static_cast<size_t>(id - kFirstKey)]);
    for (size_t i = 0; i < std::size(kRightKeys); ++i)
        register_form(kRightKeys[i].id, ResultType::kNumber, &forms[kCodes.size() + i]);
}

}  // namespace kv
