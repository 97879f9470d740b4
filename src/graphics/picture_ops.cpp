/*
 * Works on map cells, figures and 32 x 32 tiles through the shared tables, the graphic area and
 * the file state. The figure functions build on each other: a sprite's target gives a position,
 * the position a cell of the main map, the cell its picture, and a missing sprite or a position
 * outside the map ends the chain with an empty result. Block copies and cuts from the background
 * clip first and touch cells or pixels only once something is left. Icon reading goes through a
 * source adapter that uses the file state's error flag as its result, so the caller saves and
 * restores that flag.
 */
#include "graphics/picture_ops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "graphics/graphic_area.h"
#include "graphics/icon_file.h"
#include "graphics/media_tables.h"
#include "library/file_state.h"
#include "library/integer_operand.h"

namespace kv {

namespace {

// The mask applies after the shift, so it is right-aligned. The rows of kFields are indexed by the
// numeric value of CellField and must keep its order; their widths 10 + 10 + 7 + 5 x 1 fill the 32
// bits without overlap.
struct FieldBits {
    int shift;
    uint32_t mask;
};
constexpr FieldBits kFields[] = {{0, 1023}, {10, 1023}, {20, 127}, {27, 1},
                                 {28, 1},   {29, 1},    {30, 1},   {31, 1}};

// The step of each of the 16 sectors of a figure's direction.
struct Step {
    int dx, dy;
};
// Sector 0 points right and the sectors run counter-clockwise with y upwards. Each straight
// direction owns one sector and each diagonal three.
constexpr Step kSectorSteps[16] = {{1, 0},  {1, 1},  {1, 1},  {1, 1},   {0, 1},   {-1, 1},
                                   {-1, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {-1, -1}, {-1, -1},
                                   {0, -1}, {1, -1}, {1, -1}, {1, -1}};

// Reads through the file state at offsets from where the read started.
class ReadFileSource final : public IconSource {
  public:
    ReadFileSource(FileState& files, int64_t start) : files_(files), start_(start) {}
    bool read_at(int64_t offset, void* out, size_t n) override {
        // Comparing with the limit minus start_ avoids an overflow in start_ + offset.
        if (offset < 0 || offset > FileState::kLargestOffset - start_) return false;
        // The flag is cleared so that its state after the read speaks of this read alone;
        // read_icon_file puts an earlier error back.
        files_.set_error(false);
        files_.set_read_offset(start_ + offset);
        files_.read_block(out, n);
        return !files_.error();
    }

  private:
    FileState& files_;
    int64_t start_;
};

}  // namespace

const Map& main_map() {
    // Static, because the function returns a reference that has to outlive the call.
    static const Map none;
    return map_table().contains(0) ? map_table()[0] : none;
}

MapCell* map_cell(const Map& map, int64_t x, int64_t y) {
    MapRecord* r = map.get();
    if (x < 0 || y < 0 || x >= r->width || y >= r->height) return nullptr;
    return r->cells + y * r->width + x;
}

std::optional<CellPosition> figure_cell_position(int32_t figure, bool ahead) {
    SpriteTable& sprites = sprite_table();
    if (!sprites.contains(figure)) return std::nullopt;
    const SpriteObject& s = sprites[figure];
    // The target, not the current position: a walking figure already counts
    // as standing on the cell it is walking to.
    int64_t x = integer_operand(s.target_x), y = integer_operand(s.target_y);
    if (ahead) {
        // At least 1, since the next line divides by it.
        const int32_t directions = std::max(s.looks->directions, 1);
        // Scales the direction to sixteenths of a turn: direction 3 of 8 gives sector 6, the step
        // (-1, 1). The double remainder below also folds negative values: -1 of 8 gives -2, then
        // 14, the step (1, -1).
        const int64_t sector = int64_t{s.direction} * 16 / directions;
        const Step step = kSectorSteps[((sector % 16) + 16) % 16];
        x += step.dx;
        y += step.dy;
    }
    const MapRecord* map = main_map().get();
    // Checked after the step, because the neighbour of an edge cell can lie outside the map.
    if (x < 0 || y < 0 || x >= map->width || y >= map->height) return std::nullopt;
    return CellPosition{static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

MapCell* figure_cell(int32_t figure, bool ahead) {
    const std::optional<CellPosition> at = figure_cell_position(figure, ahead);
    return at ? map_cell(main_map(), at->x, at->y) : nullptr;
}

Picture figure_cell_picture(int32_t figure, bool ahead) {
    const MapCell* cell = figure_cell(figure, ahead);
    return cell ? cell->picture : Picture();
}

uint32_t cell_field(uint32_t word, CellField field) {
    const FieldBits& f = kFields[static_cast<int>(field)];
    // The shift binds tighter than the mask: for num2, the word 5123 gives 5123 >> 10 = 5.
    return word >> f.shift & f.mask;
}

uint32_t with_cell_field(uint32_t word, CellField field, uint32_t value) {
    const FieldBits& f = kFields[static_cast<int>(field)];
    // Excess bits of the value are dropped before shifting, so they cannot spill into the next
    // field: 130 stored in num3 becomes 2.
    return (word & ~(f.mask << f.shift)) | (value & f.mask) << f.shift;
}

void copy_map_block(Map& target, int64_t x, int64_t y, const Map& source, int64_t sx, int64_t sy,
                    int64_t w, int64_t h) {
    const int64_t tw = target->width, th = target->height;
    const int64_t sw = source->width, sh = source->height;
    if (x >= tw || y >= th) return;
    // Cutting cells off the target's left side moves the source start by as many: x = -2, sx = 0,
    // w = 5 becomes x = 0, sx = 2, w = 3.
    if (x < 0) {
        sx -= x;
        w += x;
        x = 0;
    }
    if (x + w > tw) w = tw - x;
    if (y < 0) {
        sy -= y;
        h += y;
        y = 0;
    }
    if (y + h > th) h = th - y;
    if (sx >= sw || sy >= sh) return;
    // The mirror case: a negative source start shortens the block and moves the target start
    // right, so the remaining cells keep their places.
    if (sx < 0) {
        w += sx;
        x -= sx;
        sx = 0;
    }
    if (sx + w > sw) w = sw - sx;
    if (sy < 0) {
        h += sy;
        y -= sy;
        sy = 0;
    }
    if (sy + h > sh) h = sh - sy;
    // Returns before make_unique, so a block clipped to nothing leaves the target's record shared.
    if (x < 0 || y < 0 || x >= tw || y >= th || w <= 0 || h <= 0) return;
    // Moving x and y right of a negative source start can push the block past
    // the target's edge again; what lies outside is not copied.
    w = std::min(w, tw - x);
    h = std::min(h, th - y);
    // The source may share the target's record: a counted handle keeps its
    // cells while the target is made unique.
    const Map from = source;
    MapRecord* to = target.make_unique();
    const MapRecord* src = from.get();
    for (int64_t row = 0; row < h; ++row)
        for (int64_t col = 0; col < w; ++col) {
            const MapCell& c = src->cells[(sy + row) * sw + sx + col];
            MapCell& t = to->cells[(y + row) * tw + x + col];
            t.picture = c.picture;
            t.parameter = c.parameter;
        }
}

Map new_filled_map(double w, double h) {
    auto side = [](double v, int32_t main) {
        const double t = std::trunc(v);
        // Written as a negated comparison because not-a-number fails every comparison: 2.7 gives
        // 2, while 0.9 takes the main map's side.
        if (!(t >= 1)) return main;  // also not-a-number
        return t > 2147483647.0 ? INT32_MAX : static_cast<int32_t>(t);
    };
    const MapRecord* main = main_map().get();
    Map map = new_map(side(w, main->width), side(h, main->height));
    const Picture first = picture_at(0);
    MapRecord* r = map.get();
    for (int64_t i = 0, n = int64_t{r->width} * r->height; i < n; ++i)
        r->cells[i].picture = first;
    return map;
}

Picture picture_from_background(double tx, double ty) {
    GraphicArea& a = graphic_area();
    const int64_t x = integer_operand64(tx * 32), y = integer_operand64(ty * 32);
    if (a.width <= 0 || a.height <= 0 || x == INT64_MIN || y == INT64_MIN) return Picture();
    const int64_t left = std::max<int64_t>(x, 0), bottom = std::max<int64_t>(y, 0);
    // Counted from the unclipped x, so what is cut off on the left is not made up on the right: x
    // = -8 gives columns 0 to 23.
    const int64_t right = std::min<int64_t>(x + 32, a.width);
    const int64_t top = std::min<int64_t>(y + 32, a.height);
    if (left >= right || bottom >= top) return Picture();
    const int32_t w = static_cast<int32_t>(right - left), h = static_cast<int32_t>(top - bottom);
    Picture tile = new_picture();
    uint8_t* out = tile->data;
    // A block 24 pixels wide starts at column 4; with an odd remainder the spare column or row
    // ends up at the high side.
    const int32_t ox = (32 - w) / 2, oy = (32 - h) / 2;
    if (w < 32 || h < 32) std::memset(out, 0, kTilePixels);
    for (int32_t row = 0; row < h; ++row)
        std::memcpy(out + (oy + row) * 32 + ox,
                    a.background_row(static_cast<int32_t>(bottom) + row) + left,
                    static_cast<size_t>(w));
    return tile;
}

Picture read_icon_file() {
    FileState& files = file_state();
    const bool had_error = files.error();
    const int64_t start = files.read_offset();
    ReadFileSource source(files, start);
    TilePixels tile;
    int64_t end = 0;
    const bool ok = read_icon(source, tile, end);
    // An error raised before the call stays raised even when this icon reads well.
    files.set_error(had_error || !ok);
    if (!ok) {
        files.set_read_offset(start);
        return Picture();
    }
    // The end reported by read_icon is relative to the start, like the offsets passed to read_at.
    files.set_read_offset(start + end);
    Picture picture = new_picture();
    std::memcpy(picture->data, tile.data(), tile.size());
    return picture;
}

void write_icon_file(const Picture& picture) {
    TilePixels tile;
    std::memcpy(tile.data(), pixels(picture).data(), tile.size());
    const auto bytes = icon_file_bytes(tile);
    file_state().write_block(bytes.data(), bytes.size());
}

}  // namespace kv
