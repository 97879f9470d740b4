#pragma once
// The order of texts: the user's locale order, whatever language the program
// shows. The locale is the user's collation locale (LC_ALL, else LC_COLLATE,
// else LANG; none, "C" or "POSIX" give the root order of Unicode), read when
// texts are first compared. The order is linguistic and case-sensitive
// (ICU's collation at its default strength): in Czech, "ch" sorts after "h".
// It is a word order: hyphens and apostrophes count only between texts that
// are equal without them, so "co-op" sorts after "coa" and after "coop".
// The bytes are read in the current language's code page.
#include <string>
#include <string_view>

#include "library/text.h"

namespace kv {

// True when a sorts before b or equal to it.
bool text_ordered(const TextHandle& a, const TextHandle& b);
// True when a sorts strictly after b.
bool text_greater(const TextHandle& a, const TextHandle& b);

// The user's collation locale as the environment gives it ("cs_CZ.UTF-8"), or "".
std::string collation_locale_from_environment();
// Uses the order of this POSIX locale name from now on (for start-up and tests).
void set_collation_locale(std::string_view posix_locale);
// The ICU locale whose order is used ("cs_CZ"; "" for the root order).
const std::string& collation_locale();

}  // namespace kv
