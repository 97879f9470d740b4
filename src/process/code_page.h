#pragma once
// Conversions between the Windows code pages of the language's texts and the
// UTF-8 of Linux terminals and file systems, through iconv.
#include <cstddef>
#include <cstdint>
#include <string>

namespace kv {

// The code page in which the runtime's own language texts are stored.
constexpr uint32_t kCodePageTexts = 1250;

// Converts NUL-terminated `text` from `code_page` into UTF-8 in `out` (always
// NUL-terminated, truncated to fit). Characters without a mapping become '?'.
// Allocation-free callers (the out-of-memory exit) may rely on it: when iconv
// cannot be opened, ASCII passes and every other byte becomes '?'.
void to_utf8(const char* text, uint32_t code_page, char* out, std::size_t capacity);

std::string to_utf8(const std::string& text, uint32_t code_page);

}  // namespace kv

namespace kv {
// Converts UTF-8 into `code_page`; characters the code page lacks become '?'.
std::string from_utf8(const std::string& text, uint32_t code_page);
// Converts between two character sets as iconv names them ("CP1250",
// "UTF-8"); every character without a mapping becomes one '?'.
std::string convert_charset(const std::string& text, const char* from, const char* to);
}  // namespace kv
