#pragma once
// A tile as a mouse cursor and as a window icon.
//
// A cursor has an AND plane (1 = keep the screen) and an XOR plane, top row
// first: pixel 0 and 128 ... 211 leave the screen as it is, the brighter
// half of the colours 63 ... 127 and the greys 212 ... 217 are white, the
// darker half and 218 ... 255 black, and 1 ... 62 invert the screen. Its hot
// spot is the middle unless the tile holds a pixel in 50 ... 211: then the
// last such pixel (rows from the bottom up, each left to right) sets it.
//
// A window system that takes cursors as RGBA pixels cannot invert what lies
// beneath; those pixels become a black and white checkerboard, which stays
// visible over any background.
#include <array>
#include <cstdint>

#include "graphics/icon_file.h"
#include "graphics/media.h"
#include "platform/display.h"

namespace kv {

struct CursorPlanes {
    std::array<uint8_t, 32 * 32> and_plane;  // per pixel 0 or 1, top row first
    std::array<uint8_t, 32 * 32> xor_plane;
    int32_t hot_x = 16;  // from the left
    int32_t hot_y = 16;  // from the top
};

CursorPlanes cursor_planes(const TilePixels& tile);
// The cursor as RGBA pixels (see above for inverting pixels).
TileRgba cursor_rgba(const CursorPlanes& planes);
// The tile as an icon: palette colours, pixel 0 transparent.
TileRgba icon_rgba(const TilePixels& tile);

// The system icon and the mouse cursor of a picture, made through the host's
// display once and cached in the record; null when none can be made.
const TileObject* system_icon(const Picture& picture);
const TileObject* mouse_cursor(const Picture& picture);

}  // namespace kv
