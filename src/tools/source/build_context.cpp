#include "tools/source/build_context.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "tools/source/literals.h"

namespace kv {

std::string describe(const Token& t) {
    switch (t.kind) {
        case TokenKind::kText:
            return "a text";
        case TokenKind::kNumber:
        case TokenKind::kInteger:
            return "the number " + t.text;
        case TokenKind::kOperator:
            return "'" + t.text + "'";
        case TokenKind::kOpenParen:
            return "'('";
        case TokenKind::kCloseParen:
            return "')'";
        case TokenKind::kOpenBrace:
            return "'{'";
        case TokenKind::kCloseBrace:
            return "'}'";
        case TokenKind::kBang:
            return "'!'";
        case TokenKind::kComma:
            return "','";
        default:
            return "'" + t.text + "'";
    }
}

// A whole number that fits a 32-bit word (signed or unsigned).
std::optional<int64_t> integer_of(const Token& t) {
    int64_t v;
    if (t.kind == TokenKind::kInteger) {
        v = t.value;
    } else if (t.kind == TokenKind::kNumber && t.text.find_first_of(".eE") == std::string::npos) {
        errno = 0;
        v = std::strtoll(t.text.c_str(), nullptr, 10);
        if (errno) return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (v < INT32_MIN || v > UINT32_MAX) return std::nullopt;
    return static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(v)));
}

// Decodes a text body as UTF-8 with escapes (file names, import names).
bool decode_plain(BuildContext& c, const Token& t, std::string& out) {
    out = unescape(t.text);
    if (!t.tag.empty()) {
        c.error(t.pos, "a language tag here, expected a plain \"text\"");
        return false;
    }
    return true;
}

}  // namespace kv
