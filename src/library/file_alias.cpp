/*
 * Looks up and stores display names in an ALIASES.INI that lies in the same directory as the named
 * file. Reading and writing both split the file name through place_of into the path of that INI
 * file and a key, and section_of turns a language row into the section to use. Reading walks the
 * languages in order of preference and ends with the bare file name; writing touches the current
 * language's section alone.
 */
#include "library/file_alias.h"

#include <vector>
#include "library/file_names.h"

#include "library/ini_file.h"
#include "process/language.h"

namespace kv {

namespace {

struct AliasPlace {
    std::string ini;   // host name of the alias file; empty when it has none
    std::string file;  // the key: the file name with its extension
};

AliasPlace place_of(FileState& state, std::string name) {
    AliasPlace place;
    // One trailing separator is dropped so that a directory is keyed by its own name: "C:\DATA\"
    // gives the key "DATA" and looks for the INI file in "C:\".
    if (!name.empty() && (name.back() == '\\' || name.back() == '/')) name.pop_back();
    size_t cut = name.find_last_of("\\/");
    if (cut == std::string::npos) cut = name.rfind(':');
    std::string dir = cut == std::string::npos ? std::string() : name.substr(0, cut + 1);
    place.file = cut == std::string::npos ? name : name.substr(cut + 1);
    std::string full = state.files().full_path(host_name(dir + "ALIASES.INI"));
    // A path over 1023 bytes counts as having no alias file: reading then returns the bare name,
    // writing raises the error.
    if (!full.empty() && full.size() <= 1023) place.ini = full;
    return place;
}

std::string section_of(int row) {
    return "LANGID " + std::to_string(language_row(row).id);
}

}  // namespace

std::string file_alias(FileState& state, const AliasLanguages& languages) {
    if (state.read_name().empty()) {
        state.raise_error();
        return {};
    }
    AliasPlace place = place_of(state, state.read_name());
    size_t dot = place.file.rfind('.');
    std::string result = dot == std::string::npos ? place.file : place.file.substr(0, dot);
    if (place.ini.empty() || !state.files().info(place.ini)) return result;
    std::vector<int> order = {languages.current, languages.startup, kEnglishIndex};
    for (int row = 0; row < kLanguageCount; ++row)
        if (row != languages.current && row != languages.startup && row != kEnglishIndex)
            order.push_back(row);
    for (int row : order) {
        // The current and start-up rows come from the caller and may lie outside the table, so
        // they are checked here before section_of uses them.
        if (row < 0 || row >= kLanguageCount) continue;
        std::string value =
            profile_string(state.files(), place.ini, section_of(row), place.file, "");
        if (!value.empty()) return value;
    }
    return result;
}

void set_file_alias(FileState& state, const AliasLanguages& languages, std::string_view alias) {
    if (state.write_name().empty() || languages.current < 0 ||
        languages.current >= kLanguageCount) {
        state.raise_error();
        return;
    }
    AliasPlace place = place_of(state, state.write_name());
    std::string value = trim_blanks(alias);
    bool ok = !place.ini.empty() &&
              write_profile_string(state.files(), place.ini, section_of(languages.current),
                                   place.file, value.empty() ? nullptr : &value);
    if (!ok) state.raise_error();
}

}  // namespace kv
