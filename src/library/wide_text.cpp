/*
 * Converts between byte strings and UTF-16 by passing the text through a temporary TextHandle.
 */
#include "library/wide_text.h"

#include "library/code_page_text.h"
#include "library/text.h"

namespace kv {

std::u16string utf16_of_text(std::string_view text) {
    TextHandle handle(text);
    // Room for one unit per byte and one more; the count returned by text_to_utf16 then sets the
    // final size.
    std::u16string units(static_cast<size_t>(handle.length()) + 1, u'\0');
    units.resize(static_cast<size_t>(text_to_utf16(handle, units.data())));
    return units;
}

std::string text_of_utf16(std::u16string_view units) {
    TextHandle handle;
    text_from_utf16(handle, units.data(), static_cast<int32_t>(units.size()));
    return std::string(handle.view());
}

}  // namespace kv
