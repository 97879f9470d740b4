#pragma once
// The main map the display benchmarks compose: distinct tiles, opaque or
// with a transparent column and a shadow row in each.
#include <cstdint>

#include "graphics/media.h"
#include "graphics/palette.h"

namespace bench {

inline kv::Map distinct_tiles(int32_t tiles_x, int32_t tiles_y, bool masked) {
    kv::Map map = kv::new_map(tiles_x, tiles_y);
    for (int32_t i = 0; i < tiles_x * tiles_y; ++i) {
        kv::Picture p = kv::new_picture();
        for (int32_t j = 0; j < kv::kTilePixels; ++j)
            p->data[j] = static_cast<uint8_t>(2 + (i + j) % 200);
        if (masked)
            for (int32_t j = 0; j < 32; ++j) {
                p->data[j * 32 + 5] = kv::kTransparentIndex;
                p->data[20 * 32 + j] = kv::kShadowIndex;
            }
        map->cells[i].picture = p;
    }
    return map;
}

}  // namespace bench
