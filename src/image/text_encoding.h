#pragma once
// Exact conversions between UTF-8 and the code page of a text block, for the
// writers and readers of images as text. Unlike the runtime's display
// conversions they never substitute: a character that the code page lacks is
// reported, so that what is written reads back unchanged.
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// UTF-8 -> code page. On failure `bad` holds the first character that has no
// form in the code page (or the bytes that are not UTF-8).
bool encode_text(std::string_view utf8, uint32_t code_page, std::string& out, std::string& bad);

// Code page -> UTF-8; false when some byte has no character in the code page
// (or the result would not convert back to the same bytes).
bool decode_text(std::string_view bytes, uint32_t code_page, std::string& utf8);

}  // namespace kv
