#pragma once
// The value tables of the graphic media types, in the order of the image
// chunks that fill them: pictures, maps, backgrounds, sprites. A handle of an
// index outside its table is the type's empty value.
#include "graphics/media.h"
#include "graphics/sprite_object.h"
#include "interp/core/value_table.h"

namespace kv {

using PictureTable = ValueTable<Picture, 1024>;
using MapTable = ValueTable<Map, 1024>;
using BackgroundTable = ValueTable<Background, 1024>;
using SpriteTable = ValueTable<SpriteObject, 1024>;

PictureTable& picture_table();
MapTable& map_table();
BackgroundTable& background_table();
SpriteTable& sprite_table();

// The entry at index, or the empty value when index is outside the table.
Picture picture_at(int64_t index);

}  // namespace kv
