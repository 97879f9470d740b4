#include "process/code_page.h"

#include <iconv.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace kv {

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

bool is_utf8(const std::string& charset) {
    std::string name;
    for (char c : charset)
        if (c != '-' && c != '_')
            name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name == "UTF8";
}

// The language table names a handful of code pages, the console one set:
// the tables live in static storage, built on first use.
constexpr int kTableSlots = 12;
struct Slot {
    char name[24] = {};
    // What build returned; false also when iconv does not know the name.
    bool single_byte = false;
    CodePageTable table;
};
Slot g_slots[kTableSlots];
int g_used = 0;
std::mutex g_mutex;

const Slot& slot_for(const char* name) {
    // Held while a table is built too, so a second thread asking for the same name waits and then
    // finds it ready.
    std::lock_guard<std::mutex> lock(g_mutex);
    for (int i = 0; i < g_used; ++i)
        if (std::strcmp(g_slots[i].name, name) == 0) return g_slots[i];
    // Bounded anyway: past the last slot, the last one is built again.
    Slot& slot = g_slots[g_used < kTableSlots ? g_used++ : kTableSlots - 1];
    std::snprintf(slot.name, sizeof slot.name, "%s", name);
    slot.table = CodePageTable{};
    slot.single_byte = slot.table.build(name);
    return slot;
}

void code_page_name(uint32_t code_page, char (&name)[24]) {
    std::snprintf(name, sizeof name, "CP%u", code_page);
}

// Appends the UTF-8 of `c` when it fits in `capacity` (with a final NUL).
bool append_utf8(char* out, std::size_t& n, std::size_t capacity, char32_t c) {
    uint8_t bytes[4];
    int32_t length = 0;
    UBool error = false;
    U8_APPEND(bytes, length, 4, c, error);
    // A character goes in whole or not at all: with 2 of 4 bytes used, a two-byte character would
    // need 5 with the NUL and is refused.
    if (error || n + static_cast<std::size_t>(length) + 1 > capacity) return false;
    std::memcpy(out + n, bytes, static_cast<std::size_t>(length));
    n += static_cast<std::size_t>(length);
    return true;
}

void append_utf8(std::string& out, char32_t c) {
    uint8_t bytes[4];
    int32_t length = 0;
    UBool error = false;
    U8_APPEND(bytes, length, 4, c, error);
    if (!error) out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
}

// Walks the characters of UTF-8 text: f(character, its bytes) for each
// well-formed one, f(-1, bytes) for each broken sequence.
template <class F>
void for_each_character(std::string_view utf8, F f) {
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto length = static_cast<int32_t>(utf8.size());
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        // f returns whether to go on. U8_NEXT passes at least one byte even when the sequence is
        // broken, so the loop ends.
        if (!f(c,
               utf8.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start))))
            return;
    }
}

std::string decode_lossy(std::string_view text, const CodePageTable& table) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char b : text)
        table.defined(b) ? append_utf8(out, table.character(b)) : out.push_back('?');
    return out;
}

std::string encode_lossy(std::string_view utf8, const CodePageTable& table) {
    std::string out;
    // This is enough, since a character or broken sequence takes at least one byte here and gives
    // exactly one.
    out.reserve(utf8.size());
    for_each_character(utf8, [&](UChar32 c, std::string_view) {
        const auto byte = c >= 0 ? table.byte_of(static_cast<char32_t>(c)) : std::nullopt;
        out.push_back(byte ? static_cast<char>(*byte) : '?');
        return true;
    });
    return out;
}

// From one single-byte set to another, character by character.
std::string recode(std::string_view text, const CodePageTable& from, const CodePageTable& to) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char b : text) {
        // An undefined byte and a character the target lacks both become '?', so the length stays
        // the same.
        const auto byte = from.defined(b) ? to.byte_of(from.character(b)) : std::nullopt;
        out.push_back(byte ? static_cast<char>(*byte) : '?');
    }
    return out;
}

// Every code page of the language table, and the table of a code page that
// the system does not know, maps the bytes 0 ... 127 to the ASCII characters
// of the same numbers: a text of them converts to itself, and needs no table
// (so a program that shows only such texts never loads a converter).
bool is_ascii(std::string_view text) {
    for (unsigned char b : text)
        if (b >= 0x80) return false;
    return true;
}

// Null for UTF-8, for a multibyte set and for a name iconv does not know; the console functions
// then treat the console's text as UTF-8.
const CodePageTable* single_byte_charset(const std::string& charset) {
    if (is_utf8(charset)) return nullptr;
    const Slot& slot = slot_for(charset.c_str());
    return slot.single_byte ? &slot.table : nullptr;
}

}  // namespace

bool CodePageTable::build(const char* iconv_name) {
    iconv_t cd = iconv_open("UTF-16LE", iconv_name);
    for (int b = 0; b < 256; ++b) {
        characters_[b] = static_cast<char16_t>(b);
        // Without a converter the table is plain ASCII, with the bytes from 0x80 up undefined.
        // With one, bytes start undefined and are filled in by the probing below.
        defined_[b] = b < 0x80 && cd == kNoConverter;
    }
    defined_[0] = true;
    bool single_byte = cd != kNoConverter;
    for (int b = 1; b < 256 && cd != kNoConverter; ++b) {
        char in_byte = static_cast<char>(b);
        char* in = &in_byte;
        std::size_t in_left = 1;
        unsigned char out[8];
        char* dst = reinterpret_cast<char*>(out);
        std::size_t out_left = sizeof out;
        // Resets the converter, so that no shift state left by the previous byte affects this one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &in, &in_left, &dst, &out_left) == static_cast<std::size_t>(-1)) {
            // A byte that starts a longer sequence: not a single-byte set.
            if (errno == EINVAL) single_byte = false;
            continue;
        }
        if (sizeof out - out_left != 2) continue;  // not one unit: leave it undefined
        // UTF-16LE has the low byte first: 0x80 in CP1252 gives AC 20, which is 0x20AC, the euro
        // sign.
        characters_[b] = static_cast<char16_t>(out[0] | out[1] << 8);
        defined_[b] = true;
    }
    if (cd != kNoConverter) iconv_close(cd);
    count_ = 0;
    // Filling in byte order matters: the stable sort keeps that order among equal characters, and
    // byte_of thus returns the lowest byte.
    for (int b = 0; b < 256; ++b)
        if (defined_[b]) sorted_[count_++] = {characters_[b], static_cast<uint8_t>(b)};
    // Sorted by character, the lower byte first where two bytes stand for one.
    std::stable_sort(sorted_, sorted_ + count_,
                     [](const Entry& a, const Entry& b) { return a.character < b.character; });
    return single_byte;
}

std::optional<uint8_t> CodePageTable::byte_of(char32_t c) const {
    // Entries are single UTF-16 units, so a larger character is turned away before the cast below
    // would cut it short.
    if (c > 0xffff) return std::nullopt;
    const auto* end = sorted_ + count_;
    const auto* at = std::lower_bound(sorted_, end, static_cast<char16_t>(c),
                                      [](const Entry& e, char16_t v) { return e.character < v; });
    if (at == end || at->character != c) return std::nullopt;
    return at->byte;
}

// A multibyte code page gets a table too, but its lead bytes are undefined there and decode to
// '?'.
const CodePageTable& code_page_table(uint32_t code_page) {
    char name[24];
    code_page_name(code_page, name);
    return slot_for(name).table;
}

void to_utf8(const char* text, uint32_t code_page, char* out, std::size_t capacity) {
    if (capacity == 0) return;
    if (const std::string_view t(text); is_ascii(t)) {
        const std::size_t n = std::min(t.size(), capacity - 1);
        std::memcpy(out, text, n);
        out[n] = '\0';
        return;
    }
    const CodePageTable& table = code_page_table(code_page);
    std::size_t n = 0;
    for (const char* p = text; *p; ++p) {
        const auto b = static_cast<uint8_t>(*p);
        if (!append_utf8(out, n, capacity, table.defined(b) ? table.character(b) : U'?')) break;
    }
    out[n] = '\0';
}

std::string to_utf8(std::string_view text, uint32_t code_page) {
    if (is_ascii(text)) return std::string(text);
    return decode_lossy(text, code_page_table(code_page));
}

std::string from_utf8(std::string_view utf8, uint32_t code_page) {
    if (is_ascii(utf8)) return std::string(utf8);
    return encode_lossy(utf8, code_page_table(code_page));
}

bool encode_exactly(std::string_view utf8, uint32_t code_page, std::string& out, std::string& bad) {
    const CodePageTable& table = code_page_table(code_page);
    out.clear();
    bool ok = true;
    for_each_character(utf8, [&](UChar32 c, std::string_view bytes) {
        const auto byte = c >= 0 ? table.byte_of(static_cast<char32_t>(c)) : std::nullopt;
        if (!byte) {
            // Only the first character that does not fit is reported, and `out` keeps what was
            // encoded before it. On success `bad` is left as it was.
            bad.assign(bytes);
            return ok = false;
        }
        out.push_back(static_cast<char>(*byte));
        return true;
    });
    return ok;
}

// On failure `utf8` holds what was decoded before the offending byte.
bool decode_exactly(std::string_view bytes, uint32_t code_page, std::string& utf8) {
    const CodePageTable& table = code_page_table(code_page);
    utf8.clear();
    for (unsigned char b : bytes) {
        // A byte whose character another byte stands for would not read back.
        if (!table.defined(b) || table.byte_of(table.character(b)) != b) return false;
        append_utf8(utf8, table.character(b));
    }
    return true;
}

std::string code_page_to_console(std::string_view text, uint32_t code_page,
                                 const std::string& charset) {
    if (is_utf8(charset) && is_ascii(text)) return std::string(text);
    const CodePageTable& from = code_page_table(code_page);
    const CodePageTable* to = single_byte_charset(charset);
    return to ? recode(text, from, *to) : decode_lossy(text, from);
}

std::string console_to_code_page(std::string_view text, const std::string& charset,
                                 uint32_t code_page) {
    if (is_utf8(charset) && is_ascii(text)) return std::string(text);
    const CodePageTable& to = code_page_table(code_page);
    const CodePageTable* from = single_byte_charset(charset);
    return from ? recode(text, *from, to) : encode_lossy(text, to);
}

}  // namespace kv
