#pragma once
// The value table of texts: text constants of the image, global text
// variables and their list copies, and above them the frames of running calls.
#include "core/value_table.h"
#include "library/text.h"

namespace kv {

using TextTable = ValueTable<TextHandle, 1024>;
inline TextTable g_text_table;
inline TextTable& text_table() {
    return g_text_table;
}

}  // namespace kv
