#pragma once
// The value tables of the graphic media types, in the order of the image
// chunks that fill them: pictures, maps, backgrounds, sprites. A handle of an
// index outside its table is the type's empty value.
#include "graphics/media.h"
#include "graphics/sprite_object.h"
#include "core/value_table.h"

namespace kv {

using PictureTable = ValueTable<Picture, 1024>;
using MapTable = ValueTable<Map, 1024>;
using BackgroundTable = ValueTable<Background, 1024>;
using SpriteTable = ValueTable<SpriteObject, 1024>;

inline PictureTable g_picture_table;
inline MapTable g_map_table;
inline BackgroundTable g_background_table;
inline SpriteTable g_sprite_table;
inline PictureTable& picture_table() {
    return g_picture_table;
}
inline MapTable& map_table() {
    return g_map_table;
}
inline BackgroundTable& background_table() {
    return g_background_table;
}
inline SpriteTable& sprite_table() {
    return g_sprite_table;
}

// The entry at index, or the empty value when index is outside the table.
Picture picture_at(int64_t index);

}  // namespace kv
