#pragma once
// Texts of the current code page as UTF-16 units and back, for the files'
// wide-text mode; the conversion is the text values' own (code_page_text.h).
#include <string>
#include <string_view>

namespace kv {

std::u16string utf16_of_text(std::string_view text);
// A character the code page lacks becomes '?'.
std::string text_of_utf16(std::u16string_view units);

}  // namespace kv
