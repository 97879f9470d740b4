#pragma once
// Display names of files in several languages, kept in a file ALIASES.INI
// beside them: one section "LANGID n" per language (n the decimal primary
// language number), one key per file name with its extension.
#include <string>
#include <string_view>

#include "library/file_state.h"

namespace kv {

// Rows of the language table.
struct AliasLanguages {
    int current = 5;
    int startup = 5;
};

// The read file's display name: the first non-empty alias in the current
// language, the start-up language, English, then every other language in
// table order; without one, the file name without its extension.
std::string file_alias(FileState& state, const AliasLanguages& languages);
// Sets (empty: deletes) the write file's alias in the current language.
void set_file_alias(FileState& state, const AliasLanguages& languages, std::string_view alias);

}  // namespace kv
