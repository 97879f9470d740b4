/*
 * Looks up pictures by a 64-bit index, testing the range before narrowing it to 32 bits.
 */
#include "graphics/media_tables.h"

namespace kv {

Picture picture_at(int64_t index) {
    PictureTable& t = picture_table();
    return t.contains(index) ? t[static_cast<int32_t>(index)] : Picture();
}

}  // namespace kv
