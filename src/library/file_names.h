#pragma once
// File names as programs give them (bytes of the current code page) and as
// the host's file layer takes them (UTF-8). Every file operation of the
// library converts through here.
#include <string>
#include <string_view>

namespace kv {

std::string host_name(std::string_view text);
std::string text_of_host_name(const std::string& utf8);

// The text without its leading and trailing bytes of code 0 to 32.
std::string trim_blanks(std::string_view text);

}  // namespace kv
