#pragma once
// The program's view of its own command line and return code.
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// Word n of the command line (word 0 is the program as written): separators
// are the bytes 1 to 32 outside double quotes; each lone quote disappears
// from the word and a doubled quote becomes one. Empty for a negative n or
// a line with fewer words.
std::string command_par(std::string_view line, double n);

// The return code a program sets: adds 0.5, truncates, clamps to 0 ... 4294967295.
uint32_t return_code_of(double value);

}  // namespace kv
