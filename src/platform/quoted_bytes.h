#pragma once
// Bytes from outside (a line of an events file, a name read from a damaged
// file) quoted for a one-line message: printable ASCII as it is, every other
// byte as \xNN, so that no control byte or line break reaches the terminal.
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

inline std::string quoted_bytes(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "'";
    for (const char ch : bytes) {
        const auto b = static_cast<uint8_t>(ch);
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out += ch;
        } else if (b == '\\') {
            out += "\\\\";
        } else {
            out += {'\\', 'x', kHex[b >> 4], kHex[b & 15]};
        }
    }
    return out + "'";
}

}  // namespace kv
