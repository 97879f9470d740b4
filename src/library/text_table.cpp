/*
 * Supplies the single table of texts, constructed on first call.
 */
#include "library/text_table.h"

namespace kv {

TextTable& text_table() {
    static TextTable table;
    return table;
}

}  // namespace kv
