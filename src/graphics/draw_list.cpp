/*
 * Finds a new sprite's place by a linear search, so the list needs no sorting afterwards.
 */
#include "graphics/draw_list.h"

#include <algorithm>

namespace kv {

void DrawList::insert(int32_t sprite, int32_t level, int32_t y) {
    // Among level 1 entries with y 3 and 9, a new y of 3 goes between them.
    auto at = std::find_if(entries_.begin(), entries_.end(), [&](const DrawEntry& e) {
        return e.level < level || (e.level == level && e.y > y);
    });
    entries_.insert(at, {sprite, level, y});
}

bool DrawList::contains(int32_t sprite) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const DrawEntry& e) { return e.sprite == sprite; });
}

}  // namespace kv
