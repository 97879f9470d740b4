#pragma once
// The byte-level operations on texts that the library's elements and the other
// subsystems use: slicing, deleting, trimming, finding, lines, comparison for
// equality, single bytes and the fixed digit forms of numbers.
//
// Counts and positions are clamped, never reported: no operation fails. They
// are taken as 64-bit values so that a caller may pass a difference of two
// 32-bit operands without overflow. A result handle may be the same handle as
// an operand. A writer makes its text unique first, even when no byte
// changes: a text constant that has passed through a writer is no longer a
// constant (so a later change of language leaves it as it is).
#include <cstdint>

#include "library/text.h"

namespace kv {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';

// --- slices (into `out`) -------------------------------------------------------

// The first n bytes, n clamped to 0..length.
void text_left(TextHandle& out, const TextHandle& text, int64_t n);
// The last n bytes, n clamped to 0..length.
void text_right(TextHandle& out, const TextHandle& text, int64_t n);
// n bytes from pos: pos clamped to 0..length, then n to 0..length - pos.
void text_mid(TextHandle& out, const TextHandle& text, int64_t pos, int64_t n);

// --- writers (copy on write) ---------------------------------------------------

// Removes n bytes at pos in place, with the clamping of text_mid.
void text_delete(TextHandle& text, int64_t pos, int64_t n);
// Removes leading bytes with codes 1 to 32.
void text_trim_left(TextHandle& text);
// Removes trailing bytes with codes 0 to 32.
void text_trim_right(TextHandle& text);
// Sets the byte at i; an i outside 0..length - 1 changes nothing.
void text_set_byte(TextHandle& text, int64_t i, char byte);
// Removes every byte below 32 and every one of " * / < > ? | (the bytes a file
// name cannot hold). Returns `cursor` reduced by the removed bytes before it.
int32_t text_strip_file_name_chars(TextHandle& text, int32_t cursor);

// --- concatenation (a new record of the summed length in `out`) ----------------

void text_concat(TextHandle& out, const TextHandle& a, const TextHandle& b);
void text_concat(TextHandle& out, const TextHandle& a, const char* zero_terminated);
void text_concat(TextHandle& out, char byte, const TextHandle& b);
void text_concat(TextHandle& out, const TextHandle& a, char byte);

// --- reading -------------------------------------------------------------------

// Position of the first occurrence of `sub`, -1 when absent. The empty text is
// found at 0. A one-byte `sub` is looked for only up to the first 0 byte of
// `text`; a longer one is compared at every position of the whole text.
int32_t text_find(const TextHandle& text, const TextHandle& sub);
// First / last index of the byte, -1 when absent (the whole length is searched).
int32_t text_find_byte(const TextHandle& text, char byte);
int32_t text_find_byte_last(const TextHandle& text, char byte);
// Same length and the same bytes (case-sensitive).
bool text_equal(const TextHandle& a, const TextHandle& b);
// The byte (0..255), or 0 when i is outside 0..length - 1.
uint8_t text_byte_at(const TextHandle& text, int64_t i);
// The last byte, or 0 for the empty text.
uint8_t text_last_byte(const TextHandle& text);

// --- lines: separated by CR LF; a lone CR or LF is an ordinary byte ------------

// CR LF pairs, plus 1 unless the text is empty or ends with CR LF.
int32_t text_line_count(const TextHandle& text);
// Line n (0-based; a negative n is 0), without its CR LF; empty past the last.
void text_line(TextHandle& out, const TextHandle& text, int64_t n);

// --- fixed digit forms ---------------------------------------------------------

// Decimal digits, with a leading "-" for a negative value.
void text_from_integer(TextHandle& out, int64_t value);
// Two decimal digits of v clamped to 0..99.
void text_append_two_digits(TextHandle& text, int64_t v);
// The same with a leading "0" replaced by a space.
void text_append_two_digits_blank(TextHandle& text, int64_t v);
// Four decimal digits of v clamped to 0..9999.
void text_append_four_digits(TextHandle& text, int64_t v);
// Exactly eight upper-case hexadecimal digits.
void text_hex8(TextHandle& out, uint32_t value);

}  // namespace kv
