#pragma once
// The words of a command line, as programs see them, and the return code's
// rule of conversion.
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// Word n of `line` (word 0 is the program as written), or "" for a negative
// n or when the line ends first. Words are separated by bytes 1 to 32 outside
// double quotes (a quote toggles the quoted state; a 0 byte ends the line);
// in the word found, a single double quote disappears and a pair of adjacent
// ones becomes one: `"C:\My Files\a.txt"` gives C:\My Files\a.txt, and
// `"say ""hi"""` gives say "hi".
std::string command_word(std::string_view line, int32_t n);

// The return code that a number sets: value + 0.5, truncated, clamped to
// 0 .. 4294967295 (a NaN gives 0).
uint32_t return_code_of(double value);

}  // namespace kv
