#pragma once
// Texts and the code page of the current language: conversion to and from
// UTF-16, and case change.
//
// The code pages of the language table are single-byte, so every byte stands
// for one character (the code page's table, process/code_page.h); a byte that
// the code page leaves undefined stands for the Unicode character of the same
// number and never changes case. Case change follows Unicode's simple case
// mapping (ICU): a byte changes only when its mapped character exists in the
// same code page, so a text keeps its length.
#include <cstdint>

#include "library/text.h"

namespace kv {

// A new record in `out` from UTF-16 in the current code page; a count below 0
// measures up to the first 0 unit, a null pointer gives the empty text. A
// character the code page lacks becomes "?"; the text holds the bytes made.
void text_from_utf16(TextHandle& out, const char16_t* units, int32_t count);
// Writes the text's bytes as UTF-16 into `buffer`, which holds length + 1
// units, and a 0 unit behind them; returns the units written before the 0.
int32_t text_to_utf16(const TextHandle& text, char16_t* buffer);

// Upper / lower case in place (copy on write), in the current code page.
void text_upper(TextHandle& text);
void text_lower(TextHandle& text);

}  // namespace kv
