#pragma once
// The language a program runs in, as the `language` and `code_page` elements
// change it: the start-up language to come back to, the keyboard layout, and
// the exchange of the image's text constants for those of the new language.
#include <cstdint>
#include <vector>

#include "library/text.h"

namespace kv {

// Rows of the language table: the current one, and the one start-up chose
// (noted when the library's elements are registered, before the program runs).
int current_language_index();
int startup_language_index();
void remember_startup_language();

// The image's text constants in the current language, constant k at index k.
// The loader knows the image; it hands this over at start-up. Without one, a
// change of language leaves the texts as they are.
using TextConstantSource = void (*)(std::vector<TextHandle>& constants);
void set_text_constant_source(TextConstantSource source);

// `language` as a command: the row whose primary language number is `id`
// (rounded), else the start-up language, becomes current; its keyboard layout
// is activated and every text of the text table that holds a constant of the
// image takes that constant in the new language.
void change_language(double id);

// `code_page` as a command: negative values become 0; the character set of
// fonts follows the code page.
void change_code_page(double code_page);

}  // namespace kv
