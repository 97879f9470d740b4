#pragma once
// Texts of the current code page as UTF-16 units and back, for the files'
// wide-text mode.
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

std::u16string utf16_of_text(std::string_view text, uint32_t code_page);
// An unpaired surrogate becomes '?', as does a character the code page lacks.
std::string text_of_utf16(std::u16string_view units, uint32_t code_page);

}  // namespace kv
