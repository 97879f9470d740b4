#pragma once
// The sprites to compose in one redraw, in drawing order.
//
// The list is kept ordered by level, highest first, and within one level by
// y position, lowest first; it is drawn from its end to its front, so higher
// levels cover lower ones and, within a level, a sprite lower on the screen
// covers one higher up. A new entry goes after the entries of higher level
// and after those of its own level whose y is not greater than its own.
#include <cstdint>
#include <vector>

namespace kv {

struct DrawEntry {
    int32_t sprite;  // index in the sprite table
    int32_t level;
    int32_t y;  // pixel position from the bottom
};

class DrawList {
  public:
    void insert(int32_t sprite, int32_t level, int32_t y);
    bool contains(int32_t sprite) const;
    void clear() { entries_.clear(); }
    bool empty() const { return entries_.empty(); }
    const std::vector<DrawEntry>& entries() const { return entries_; }

  private:
    std::vector<DrawEntry> entries_;
};

}  // namespace kv
