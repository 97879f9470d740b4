/*
 * Converts names between UTF-8 and the current language's code page, which is looked up at each
 * call, and trims blanks.
 */
#include "library/file_names.h"

#include "process/code_page.h"
#include "process/language.h"

namespace kv {

std::string host_name(std::string_view text) {
    return to_utf8(std::string(text), current_language().code_page);
}

std::string text_of_host_name(const std::string& utf8) {
    return from_utf8(utf8, current_language().code_page);
}

std::string trim_blanks(std::string_view text) {
    size_t start = 0, end = text.size();
    // The cast keeps bytes above 127 from counting as negative, and so as blanks, where char is
    // signed.
    while (start < end && static_cast<unsigned char>(text[start]) <= 32)
        ++start;
    while (end > start && static_cast<unsigned char>(text[end - 1]) <= 32)
        --end;
    return std::string(text.substr(start, end - start));
}

}  // namespace kv
