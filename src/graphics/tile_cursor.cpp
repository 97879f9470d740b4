/*
 * Turns a 32 x 32 tile of palette indices into a mouse cursor or an icon. For a cursor, each index
 * is first classed into an AND and an XOR bit, and the two planes are then rendered as RGBA; an
 * icon takes its colours straight from the palette. Both results are made on first request and
 * kept in the picture's record, so later calls return the same object.
 */
#include "graphics/tile_cursor.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "graphics/graphic_area.h"
#include "graphics/palette.h"
#include "platform/host.h"

namespace kv {

namespace {

struct Planes {
    uint8_t and_bit, xor_bit;
};

Planes planes_of(uint8_t p) {
    if (p == 0) return {1, 0};
    if (p <= 62) return {1, 1};  // inverts the screen
    // Indices alternate in runs of three: 63 and 64 give remainders 1 and 2 and are white, 65 to
    // 67 give 3 to 5 and are black, 68 starts again at 0.
    if (p <= 127) return (p - 2) % 6 <= 2 ? Planes{0, 1} : Planes{0, 0};
    if (p <= 211) return {1, 0};
    if (p <= 217) return {0, 1};
    return {0, 0};
}

TilePixels tile_pixels(const Picture& picture) {
    TilePixels tile;
    const std::span<uint8_t> p = pixels(picture);
    // The length comes from the tile, not the span, so the picture must hold at least a full tile
    // of pixels.
    std::memcpy(tile.data(), p.data(), tile.size());
    return tile;
}

}  // namespace

CursorPlanes cursor_planes(const TilePixels& tile) {
    CursorPlanes c;
    for (int row = 0; row < 32; ++row) {  // from the bottom
        for (int x = 0; x < 32; ++x) {
            const uint8_t p = tile[static_cast<size_t>(row * 32 + x)];
            const Planes planes = planes_of(p);
            const size_t at = static_cast<size_t>((31 - row) * 32 + x);
            c.and_plane[at] = planes.and_bit;
            c.xor_plane[at] = planes.xor_bit;
            // Later hits overwrite earlier ones, so the loop order decides the hot spot. The
            // column is stored one to the right, so x = 31 gives 32, which mouse_cursor brings
            // back to 31.
            if (p >= 50 && p <= 211) {
                c.hot_x = x + 1;
                c.hot_y = 31 - row;
            }
        }
    }
    return c;
}

TileRgba cursor_rgba(const CursorPlanes& c) {
    TileRgba out{};
    for (int i = 0; i < 32 * 32; ++i) {
        uint8_t* px = out.data() + i * 4;
        const int x = i % 32, y = i / 32;
        uint8_t value;
        if (c.and_plane[static_cast<size_t>(i)]) {
            // The output starts zeroed, so a skipped pixel keeps alpha 0.
            if (!c.xor_plane[static_cast<size_t>(i)]) continue;  // transparent
            value = (x + y) % 2 ? 255 : 0;                       // inverted: checkerboard
        } else {
            value = c.xor_plane[static_cast<size_t>(i)] ? 255 : 0;
        }
        px[0] = px[1] = px[2] = value;
        px[3] = 255;
    }
    return out;
}

TileRgba icon_rgba(const TilePixels& tile) {
    TileRgba out{};
    for (int row = 0; row < 32; ++row) {
        for (int x = 0; x < 32; ++x) {
            const uint8_t p = tile[static_cast<size_t>(row * 32 + x)];
            if (p == kTransparentIndex) continue;
            uint8_t* px = out.data() + ((31 - row) * 32 + x) * 4;
            px[0] = kPalette[p].red;
            px[1] = kPalette[p].green;
            px[2] = kPalette[p].blue;
            px[3] = 255;
        }
    }
    return out;
}

namespace {

// The icon and the cursor of a tile, kept with its picture record.
class TileCache final : public PictureCache {
  public:
    std::unique_ptr<TileObject> icon, cursor;
    // The record's cache deletes itself, so it must come from new, as in cache_of.
    void release() override { delete this; }
};

TileCache& cache_of(PictureRecord* r) {
    if (!r->cache) r->cache = new TileCache;
    // The cast relies on the record's cache never holding another kind of PictureCache.
    return *static_cast<TileCache*>(r->cache);
}

}  // namespace

const TileObject* system_icon(const Picture& picture) {
    TileCache& cache = cache_of(picture.get());
    // A null result is not remembered: the next call tries again. The cache keeps ownership of the
    // object returned.
    if (!cache.icon) cache.icon = host().window.make_icon(icon_rgba(tile_pixels(picture)));
    return cache.icon.get();
}

const TileObject* mouse_cursor(const Picture& picture) {
    TileCache& cache = cache_of(picture.get());
    if (!cache.cursor) {
        const CursorPlanes planes = cursor_planes(tile_pixels(picture));
        // A hot spot must lie on the cursor: the column after the rightmost
        // one stands for the last column.
        cache.cursor = host().window.make_cursor(cursor_rgba(planes), std::min(planes.hot_x, 31),
                                                   planes.hot_y);
    }
    return cache.cursor.get();
}

}  // namespace kv
