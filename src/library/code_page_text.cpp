#include "library/code_page_text.h"

#include <iconv.h>
#include <unicode/uchar.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "process/language.h"
#include "process/memory.h"

namespace kv {

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// Everything the runtime keeps about one code page, built on first use.
struct CodePage {
    uint32_t number = 0;
    bool defined[256] = {};
    char16_t to_unicode[256] = {};
    iconv_t from_unicode = nullptr;  // UTF-16LE -> the code page (kNoConverter: none)
    bool cases_built = false;
    uint8_t upper[256] = {};
    uint8_t lower[256] = {};
};

// The language table names only a handful of code pages.
constexpr int kCachedCodePages = 8;
CodePage* g_code_pages[kCachedCodePages];

void iconv_name(uint32_t code_page, char (&name)[16]) {
    std::snprintf(name, sizeof name, "CP%u", code_page);
}

void build_to_unicode(CodePage& page) {
    char name[16];
    iconv_name(page.number, name);
    iconv_t cd = iconv_open("UTF-16LE", name);
    for (int b = 0; b < 256; ++b) {
        page.to_unicode[b] = static_cast<char16_t>(b);
        if (b == 0 || cd == kNoConverter) continue;
        char in_byte = static_cast<char>(b);
        char* in = &in_byte;
        std::size_t in_left = 1;
        unsigned char out[8];
        char* dst = reinterpret_cast<char*>(out);
        std::size_t out_left = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &in, &in_left, &dst, &out_left) == static_cast<std::size_t>(-1)) continue;
        if (sizeof out - out_left != 2) continue;  // not one unit: leave it undefined
        page.to_unicode[b] = static_cast<char16_t>(out[0] | out[1] << 8);
        page.defined[b] = true;
    }
    if (cd != kNoConverter) iconv_close(cd);
}

CodePage& code_page(uint32_t number) {
    int free_slot = -1;
    for (int i = 0; i < kCachedCodePages; ++i) {
        if (g_code_pages[i] && g_code_pages[i]->number == number) return *g_code_pages[i];
        if (!g_code_pages[i] && free_slot < 0) free_slot = i;
    }
    if (free_slot < 0) {
        // Never with the language table's code pages; keep the cache bounded anyway.
        free_slot = kCachedCodePages - 1;
        CodePage* old = g_code_pages[free_slot];
        if (old->from_unicode != kNoConverter) iconv_close(old->from_unicode);
        old->~CodePage();
        memory::free(old);
    }
    auto* page = new (memory::allocate(sizeof(CodePage))) CodePage;
    page->number = number;
    build_to_unicode(*page);
    char name[16];
    iconv_name(number, name);
    page->from_unicode = iconv_open(name, "UTF-16LE");
    g_code_pages[free_slot] = page;
    return *page;
}

bool is_high_surrogate(char16_t u) {
    return u >= 0xd800 && u < 0xdc00;
}
bool is_low_surrogate(char16_t u) {
    return u >= 0xdc00 && u < 0xe000;
}

// Converts UTF-16 into the code page; a character without a byte becomes '?'.
// `out` has room for 2 bytes per unit. Returns the bytes written.
std::size_t encode(CodePage& page, const char16_t* units, std::size_t count, char* out) {
    char* dst = out;
    if (page.from_unicode == kNoConverter) {
        // No converter for this code page: ASCII passes, the rest is unknown.
        for (std::size_t i = 0; i < count; ++i) {
            if (is_high_surrogate(units[i]) && i + 1 < count && is_low_surrogate(units[i + 1])) ++i;
            *dst++ = units[i] < 0x80 ? static_cast<char>(units[i]) : '?';
        }
        return static_cast<std::size_t>(dst - out);
    }
    iconv(page.from_unicode, nullptr, nullptr, nullptr, nullptr);
    // iconv reads bytes; char16_t is little-endian on the machines we build for.
    char* in = reinterpret_cast<char*>(const_cast<char16_t*>(units));
    std::size_t in_left = count * 2;
    std::size_t out_left = count * 2;
    while (in_left > 0) {
        if (iconv(page.from_unicode, &in, &in_left, &dst, &out_left) !=
            static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG) break;  // cannot happen with 2 bytes per unit
        // One character without a mapping (a surrogate pair counts as one).
        std::size_t skip = 2;
        auto first = static_cast<char16_t>(static_cast<unsigned char>(in[0]) |
                                           static_cast<unsigned char>(in[1]) << 8);
        if (is_high_surrogate(first) && in_left >= 4) {
            auto second = static_cast<char16_t>(static_cast<unsigned char>(in[2]) |
                                                static_cast<unsigned char>(in[3]) << 8);
            if (is_low_surrogate(second)) skip = 4;
        }
        in += skip;
        in_left -= skip;
        if (out_left == 0) break;  // cannot happen either: a '?' stands for 1 or 2 units
        *dst++ = '?';
        --out_left;
    }
    return static_cast<std::size_t>(dst - out);
}

void build_cases(CodePage& page) {
    for (int b = 0; b < 256; ++b) {
        page.upper[b] = page.lower[b] = static_cast<uint8_t>(b);
        if (!page.defined[b]) continue;
        UChar32 c = page.to_unicode[b];
        UChar32 mapped[2] = {u_toupper(c), u_tolower(c)};
        uint8_t* tables[2] = {page.upper, page.lower};
        for (int k = 0; k < 2; ++k) {
            if (mapped[k] == c || mapped[k] > 0xffff) continue;
            char16_t unit = static_cast<char16_t>(mapped[k]);
            char out[2];
            // The byte must stand for exactly the mapped character, not an approximation.
            if (encode(page, &unit, 1, out) != 1) continue;
            auto byte = static_cast<uint8_t>(out[0]);
            if (page.defined[byte] && page.to_unicode[byte] == unit) tables[k][b] = byte;
        }
    }
    page.cases_built = true;
}

void change_case(TextHandle& text, bool to_upper) {
    CodePage& page = code_page(current_language().code_page);
    if (!page.cases_built) build_cases(page);
    const uint8_t* table = to_upper ? page.upper : page.lower;
    auto* out = reinterpret_cast<uint8_t*>(text.make_unique());
    for (int32_t i = 0; i < text.length(); ++i)
        out[i] = table[out[i]];
}

}  // namespace

const char16_t* code_page_to_unicode(uint32_t number) {
    return code_page(number).to_unicode;
}

void text_from_utf16(TextHandle& out, const char16_t* units, int32_t count) {
    if (!units) count = 0;
    if (count < 0) {
        count = 0;
        while (units[count])
            ++count;
    }
    if (count == 0) return out.make_empty();
    CodePage& page = code_page(current_language().code_page);
    std::size_t room = static_cast<std::size_t>(count) * 2;
    char stack_buffer[512];
    char* buffer =
        room <= sizeof stack_buffer ? stack_buffer : static_cast<char*>(memory::allocate(room));
    std::size_t length = encode(page, units, static_cast<std::size_t>(count), buffer);
    out.set_bytes(buffer, TextHandle::checked_length(static_cast<int64_t>(length)));
    if (buffer != stack_buffer) memory::free(buffer);
}

int32_t text_to_utf16(const TextHandle& text, char16_t* buffer) {
    const char16_t* table = code_page(current_language().code_page).to_unicode;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    for (int32_t i = 0; i < text.length(); ++i)
        buffer[i] = table[bytes[i]];
    buffer[text.length()] = 0;
    return text.length();
}

void text_upper(TextHandle& text) {
    change_case(text, true);
}
void text_lower(TextHandle& text) {
    change_case(text, false);
}

}  // namespace kv
