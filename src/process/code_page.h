#pragma once
// The code pages of the language's texts and the one layer that converts
// them. Every code page the runtime meets is single-byte: one table of 256
// characters, built once (the system's character-set data, through iconv) and
// kept for the run, serves every conversion: to and from UTF-8 (terminals,
// file names, sources), to and from UTF-16 (the texts' wide-character calls),
// case change, and the character set of the console.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

// The code page in which the runtime's own language texts are stored.
constexpr uint32_t kCodePageTexts = 1250;
// The code page of languages without a row of their own (Western European).
constexpr uint32_t kDefaultCodePage = 1252;

class CodePageTable {
  public:
    // The character a byte stands for. A byte the code page leaves undefined
    // stands for the character of the same number, as the system's own tables
    // map it.
    char16_t character(uint8_t byte) const { return characters_[byte]; }
    bool defined(uint8_t byte) const { return defined_[byte]; }
    // The byte that stands for exactly this character, if the code page has one.
    std::optional<uint8_t> byte_of(char32_t c) const;

    // Fills the table of a single-byte character set as iconv names it
    // ("CP1250", "ISO-8859-2"); false when iconv does not know it or it is
    // not single-byte, with only ASCII defined then.
    bool build(const char* iconv_name);

  private:
    char16_t characters_[256] = {};
    bool defined_[256] = {};
    // The defined bytes sorted by their character, for byte_of.
    struct Entry {
        char16_t character;
        uint8_t byte;
    };
    Entry sorted_[256] = {};
    int count_ = 0;
};

// The table of a code page; valid for the run. Building it allocates nothing
// of the runtime's memory, so the out-of-memory exit may call it.
const CodePageTable& code_page_table(uint32_t code_page);

// Code page -> UTF-8 into `out` (always NUL-terminated, truncated to fit at a
// character). Undefined bytes become '?'. Allocation-free.
void to_utf8(const char* text, uint32_t code_page, char* out, std::size_t capacity);
std::string to_utf8(std::string_view text, uint32_t code_page);
// UTF-8 -> code page; each character the code page lacks, and each broken
// sequence, becomes one '?'.
std::string from_utf8(std::string_view utf8, uint32_t code_page);

// Exact forms, for what must read back unchanged (images written as text):
// false at the first character without a form, which `bad` then holds (its
// UTF-8, or the bytes that are not UTF-8).
bool encode_exactly(std::string_view utf8, uint32_t code_page, std::string& out, std::string& bad);
// False when some byte has no character of its own in the code page.
bool decode_exactly(std::string_view bytes, uint32_t code_page, std::string& utf8);

// Between a code page and the console's character set as the locale names it
// ("UTF-8", "ISO-8859-2"): single-byte sets go through their table, every
// other set is taken as UTF-8.
std::string code_page_to_console(std::string_view text, uint32_t code_page,
                                 const std::string& charset);
std::string console_to_code_page(std::string_view text, const std::string& charset,
                                 uint32_t code_page);

}  // namespace kv
