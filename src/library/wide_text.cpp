#include "library/wide_text.h"

#include "runtime/process/code_page.h"

namespace kv {

std::u16string utf16_of_text(std::string_view text, uint32_t code_page) {
    // Text bytes hold no NUL in this path (the conversion works on C strings),
    // so a text is converted piece by piece around its NUL bytes.
    std::u16string out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t nul = text.find('\0', start);
        size_t end = nul == std::string_view::npos ? text.size() : nul;
        std::string utf8 = to_utf8(std::string(text.substr(start, end - start)), code_page);
        for (size_t i = 0; i < utf8.size();) {
            unsigned char c = static_cast<unsigned char>(utf8[i]);
            char32_t cp;
            size_t length;
            if (c < 0x80) {
                cp = c;
                length = 1;
            } else if ((c >> 5) == 6) {
                cp = c & 0x1f;
                length = 2;
            } else if ((c >> 4) == 14) {
                cp = c & 0x0f;
                length = 3;
            } else {
                cp = c & 0x07;
                length = 4;
            }
            for (size_t k = 1; k < length && i + k < utf8.size(); ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3f);
            i += length;
            if (cp >= 0x10000) {
                cp -= 0x10000;
                out += static_cast<char16_t>(0xd800 + (cp >> 10));
                out += static_cast<char16_t>(0xdc00 + (cp & 0x3ff));
            } else {
                out += static_cast<char16_t>(cp);
            }
        }
        if (nul == std::string_view::npos) break;
        out += u'\0';
        start = nul + 1;
    }
    return out;
}

std::string text_of_utf16(std::u16string_view units, uint32_t code_page) {
    std::string out;
    std::string utf8;
    auto put = [&utf8](char32_t cp) {
        if (cp < 0x80) {
            utf8 += static_cast<char>(cp);
        } else if (cp < 0x800) {
            utf8 += static_cast<char>(0xc0 | (cp >> 6));
            utf8 += static_cast<char>(0x80 | (cp & 0x3f));
        } else if (cp < 0x10000) {
            utf8 += static_cast<char>(0xe0 | (cp >> 12));
            utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
            utf8 += static_cast<char>(0x80 | (cp & 0x3f));
        } else {
            utf8 += static_cast<char>(0xf0 | (cp >> 18));
            utf8 += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
            utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
            utf8 += static_cast<char>(0x80 | (cp & 0x3f));
        }
    };
    auto flush = [&]() {
        if (!utf8.empty()) out += from_utf8(utf8, code_page);
        utf8.clear();
    };
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t u = units[i];
        if (u == 0) {
            flush();
            out += '\0';
        } else if (u >= 0xd800 && u < 0xdc00 && i + 1 < units.size() && units[i + 1] >= 0xdc00 &&
                   units[i + 1] < 0xe000) {
            put(0x10000 + ((u - 0xd800) << 10) + (units[i + 1] - 0xdc00));
            ++i;
        } else if (u >= 0xd800 && u < 0xe000) {
            put('?');
        } else {
            put(u);
        }
    }
    flush();
    return out;
}

}  // namespace kv
