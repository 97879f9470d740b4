#include "library/code_page_text.h"

#include <unicode/uchar.h>

#include <cstddef>
#include <optional>

#include "platform/unicode_library.h"
#include "process/code_page.h"
#include "process/language.h"
#include "process/memory.h"

namespace kv {

namespace {

// Case tables of a code page, built on first use; the language table names
// only a handful of code pages.
struct CaseTables {
    uint32_t code_page = 0;
    uint8_t upper[256] = {};
    uint8_t lower[256] = {};
};
constexpr int kCachedCodePages = 8;
CaseTables g_cases[kCachedCodePages];
int g_cases_used = 0;

bool is_high_surrogate(char16_t u) {
    return u >= 0xd800 && u < 0xdc00;
}
bool is_low_surrogate(char16_t u) {
    return u >= 0xdc00 && u < 0xe000;
}

// Converts UTF-16 into the code page; a character without a byte (a surrogate
// pair counts as one) becomes '?'. Returns the bytes written, at most `count`.
std::size_t encode(const CodePageTable& page, const char16_t* units, std::size_t count, char* out) {
    char* dst = out;
    for (std::size_t i = 0; i < count; ++i) {
        if (is_high_surrogate(units[i]) && i + 1 < count && is_low_surrogate(units[i + 1])) {
            ++i;  // no single-byte code page has characters beyond the first plane
            *dst++ = '?';
            continue;
        }
        const std::optional<uint8_t> byte = page.byte_of(units[i]);
        *dst++ = byte ? static_cast<char>(*byte) : '?';
    }
    return static_cast<std::size_t>(dst - out);
}

// A byte changes case only to the byte that stands for exactly the mapped
// character, so a text keeps its length.
const CaseTables& case_tables(uint32_t code_page) {
    for (int i = 0; i < g_cases_used; ++i)
        if (g_cases[i].code_page == code_page) return g_cases[i];
    CaseTables& t =
        g_cases[g_cases_used < kCachedCodePages ? g_cases_used++ : kCachedCodePages - 1];
    const CodePageTable& page = code_page_table(code_page);
    t.code_page = code_page;
    for (int b = 0; b < 256; ++b) {
        t.upper[b] = t.lower[b] = static_cast<uint8_t>(b);
        if (b == 0 || !page.defined(static_cast<uint8_t>(b))) continue;
        const UChar32 c = page.character(static_cast<uint8_t>(b));
        const UChar32 mapped[2] = {unicode::to_upper(c), unicode::to_lower(c)};
        uint8_t* tables[2] = {t.upper, t.lower};
        for (int k = 0; k < 2; ++k) {
            if (mapped[k] == c) continue;
            if (const std::optional<uint8_t> byte = page.byte_of(static_cast<char32_t>(mapped[k])))
                tables[k][b] = *byte;
        }
    }
    return t;
}

// The case changes treat the text as a zero-terminated string: a 0 byte
// ends what they change, and the bytes behind it stay as they are (the
// text keeps its length).
void change_case(TextHandle& text, bool to_upper) {
    const CaseTables& cases = case_tables(current_language().code_page);
    const uint8_t* table = to_upper ? cases.upper : cases.lower;
    auto* out = reinterpret_cast<uint8_t*>(text.make_unique());
    for (int32_t i = 0; i < text.length() && out[i] != 0; ++i)
        out[i] = table[out[i]];
}

}  // namespace

void text_from_utf16(TextHandle& out, const char16_t* units, int32_t count) {
    if (!units) count = 0;
    if (count < 0) {
        count = 0;
        while (units[count])
            ++count;
    }
    if (count == 0) return out.make_empty();
    const CodePageTable& page = code_page_table(current_language().code_page);
    std::size_t room = static_cast<std::size_t>(count);
    char stack_buffer[512];
    char* buffer =
        room <= sizeof stack_buffer ? stack_buffer : static_cast<char*>(memory::allocate(room));
    std::size_t length = encode(page, units, static_cast<std::size_t>(count), buffer);
    out.set_bytes(buffer, TextHandle::checked_length(static_cast<int64_t>(length)));
    if (buffer != stack_buffer) memory::free(buffer);
}

int32_t text_to_utf16(const TextHandle& text, char16_t* buffer) {
    const CodePageTable& page = code_page_table(current_language().code_page);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    for (int32_t i = 0; i < text.length(); ++i)
        buffer[i] = page.character(bytes[i]);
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
