#pragma once
// Numbers as texts: the one formatter and the one parser of the language, used
// by `text_format`, `text_scan` and every place that shows or reads a number.
//
// Both compute in x87 extended precision (long double), the precision of the
// interpreter's number operations, with their constants held as doubles; the
// digits they produce are therefore the same in every build:
//   - the formatter shows 15 significant digits, the 15th rounded, so that
//     0.1 + 0.2 is shown as "0.3" and 1/3 as "0.333333333333333";
//   - the parser reads decimal (with "." or "," as the separator, whatever the
//     language), "$" hexadecimal and "%" binary numbers and never fails.
#include <cstdint>
#include <string_view>

#include "library/text.h"

namespace kv {

// Room for the longest form: "-1.23456789012345e-308".
constexpr int kNumberTextCapacity = 32;

// Writes the text form of `value` to `out` (no terminator); returns its length.
int format_number(double value, char decimal_separator, char* out);
// The text form with the current language's decimal separator.
void text_from_number(TextHandle& out, double value);

// Reads a number from the start of `bytes`; trailing bytes are ignored and a
// text without digits gives 0.
double parse_number(std::string_view bytes);
inline double text_to_number(const TextHandle& text) {
    return parse_number(text.view());
}

}  // namespace kv
