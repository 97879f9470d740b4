#include "process/code_page.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace kv {

namespace {

void ascii_only(const char* text, char* out, std::size_t capacity) {
    std::size_t n = 0;
    for (; text[n] && n + 1 < capacity; ++n)
        out[n] = (static_cast<unsigned char>(text[n]) < 0x80) ? text[n] : '?';
    out[n] = '\0';
}

}  // namespace

void to_utf8(const char* text, uint32_t code_page, char* out, std::size_t capacity) {
    if (capacity == 0) return;
    char name[16];
    std::snprintf(name, sizeof name, "CP%u", code_page);
    iconv_t cd = iconv_open("UTF-8", name);
    if (cd == reinterpret_cast<iconv_t>(-1)) return ascii_only(text, out, capacity);
    char* in = const_cast<char*>(text);
    std::size_t in_left = std::strlen(text);
    char* dst = out;
    std::size_t out_left = capacity - 1;
    while (in_left > 0) {
        if (iconv(cd, &in, &in_left, &dst, &out_left) != static_cast<std::size_t>(-1)) break;
        if (errno != EILSEQ && errno != EINVAL) break;  // out of room
        if (out_left == 0) break;
        *dst++ = '?';  // a byte without a mapping in this code page
        --out_left;
        ++in;
        --in_left;
    }
    *dst = '\0';
    iconv_close(cd);
}

std::string to_utf8(const std::string& text, uint32_t code_page) {
    std::string out(text.size() * 4 + 1, '\0');
    to_utf8(text.c_str(), code_page, out.data(), out.size());
    out.resize(std::strlen(out.c_str()));
    return out;
}

}  // namespace kv

namespace kv {

std::string convert_charset(const std::string& text, const char* from, const char* to) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return text;
    const bool from_utf8 = std::strcmp(from, "UTF-8") == 0;
    std::string out(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t in_left = text.size();
    char* dst = out.data();
    std::size_t out_left = out.size();
    auto grow = [&] {
        std::size_t used = static_cast<std::size_t>(dst - out.data());
        out.resize(out.size() * 2);
        dst = out.data() + used;
        out_left = out.size() - used;
    };
    while (in_left > 0) {
        if (iconv(cd, &in, &in_left, &dst, &out_left) != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) {
            grow();
            continue;
        }
        // A character without a mapping (or a broken sequence): one '?' for it.
        do {
            ++in;
            --in_left;
        } while (from_utf8 && in_left > 0 && (static_cast<unsigned char>(*in) & 0xc0) == 0x80);
        if (out_left == 0) grow();
        *dst++ = '?';
        --out_left;
    }
    out.resize(static_cast<std::size_t>(dst - out.data()));
    iconv_close(cd);
    return out;
}

std::string from_utf8(const std::string& text, uint32_t code_page) {
    char name[16];
    std::snprintf(name, sizeof name, "CP%u", code_page);
    return convert_charset(text, "UTF-8", name);
}

}  // namespace kv
