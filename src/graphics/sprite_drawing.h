#pragma once
// Drawing one sprite of the draw list into the composition buffer.
#include <cstdint>

#include "graphics/area_scale.h"
#include "graphics/sprite_object.h"

namespace kv {

struct GraphicArea;

// The rectangle of a sprite in area pixels from the bottom-left: its
// position and the size of its first picture (right and top exclusive).
struct SpriteBox {
    int32_t left, bottom, right, top;
};
SpriteBox sprite_box(const SpriteObject& sprite);

// Takes the pending phase when the sprite is at rest, then draws its picture
// of the current phase and direction inside the sprite clip rectangle, with
// its status bar; returns the part drawn (top-based, empty when none).
PixelRect draw_sprite(GraphicArea& area, SpriteObject& sprite);

}  // namespace kv
