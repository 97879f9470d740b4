#pragma once
// Text and number literals of the source language, both ways: the lexer and
// the builder read them, the dumper writes them, and all of them use these
// functions, so that what is written reads back the same.
#include <cstddef>
#include <string>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace kv {

// ---- texts ---------------------------------------------------------------------
// Escapes: \\ \" \n \r \t, and \xNN for a byte as it is.

// The length of the escape that starts with the backslash at s[at]; fails
// with what is wrong when it is not one.
Result<size_t> escape_length(std::string_view s, size_t at);

// A literal body split into characters (the letter escapes decoded, in the
// source's UTF-8) and raw bytes (\xNN), in order.
struct LiteralPart {
    bool raw_byte = false;  // text holds one byte, given as \xNN
    std::string text;
};
std::vector<LiteralPart> literal_parts(std::string_view body);
// The body with every escape decoded.
std::string unescape(std::string_view body);

// `bytes` in quotes with the escapes it needs: control characters, quotes and
// backslashes always; bytes from 0x80 on only when `escape_high` (text that is
// not UTF-8).
std::string quote_text(std::string_view bytes, bool escape_high);

// Bytes as hexadecimal digits, two per byte ("00ff"), and back; false when
// `hex` is not an even number of hexadecimal digits.
std::string hex_text(std::string_view bytes);
bool bytes_from_hex(std::string_view hex, std::string& out);

// ---- names -------------------------------------------------------------------

// The name in `names` closest to `name` by edits (a letter added, left out,
// changed, or two swapped), when it is close enough to be a likely slip.
std::optional<std::string> closest_name(std::string_view name,
                                        const std::vector<std::string_view>& names);

// ---- numbers -------------------------------------------------------------------

// The length of a number literal at s[i] (an optional -, digits with an
// optional point, an optional exponent E or e with an optional -), 0 if none.
size_t number_length(std::string_view s, size_t i);

// The value of a number literal (as number_length accepts it).
double number_value(std::string_view literal);

// The shortest number literal that reads back as the same double; "inf",
// "-inf" and "nan" for those values, and @0x followed by the 16 hexadecimal
// digits of the bits for any other NaN.
std::string number_text(double d);

}  // namespace kv
