#include "graphics/media_tables.h"

namespace kv {

PictureTable& picture_table() {
    static PictureTable table;
    return table;
}

MapTable& map_table() {
    static MapTable table;
    return table;
}

BackgroundTable& background_table() {
    static BackgroundTable table;
    return table;
}

SpriteTable& sprite_table() {
    static SpriteTable table;
    return table;
}

Picture picture_at(int64_t index) {
    PictureTable& t = picture_table();
    return t.contains(index) ? t[static_cast<int32_t>(index)] : Picture();
}

}  // namespace kv
