#pragma once
// Operations on tiles and maps that the language's elements and other parts
// of the system use: cells of maps and of the figures, the parameter word,
// map copies, new maps, tiles cut from the background layer, icon files.
#include <cstdint>
#include <optional>

#include "graphics/media.h"

namespace kv {

// Map-table entry 0 (the empty map when the table is empty).
const Map& main_map();

// The cell at column x, row y (0 = bottom); null outside the map.
MapCell* map_cell(const Map& map, int64_t x, int64_t y);

// The main-map cell of figure 0 or 1 (sprites 0 and 1): the cell under its
// target position (rounded), or (ahead) the neighbour of that cell in its
// direction; none when that cell lies outside the main map.
struct CellPosition {
    int32_t x, y;
};
std::optional<CellPosition> figure_cell_position(int32_t figure, bool ahead);
MapCell* figure_cell(int32_t figure, bool ahead);
Picture figure_cell_picture(int32_t figure, bool ahead);

// The fields of a cell's parameter word.
enum class CellField : int32_t { num1, num2, num3, flag1, flag2, flag3, flag4, flag5 };
uint32_t cell_field(uint32_t word, CellField field);
// The word with the field set to `value`, cut to the field's bits.
uint32_t with_cell_field(uint32_t word, CellField field, uint32_t value);

// Copies a block of w x h cells of `source` from (sx, sy) into `target` at
// (x, y), clipped to both maps; `target` is made unique first (only when a
// cell is copied).
void copy_map_block(Map& target, int64_t x, int64_t y, const Map& source, int64_t sx, int64_t sy,
                    int64_t w, int64_t h);

// A map of w x h cells (truncated toward zero; a size below 1 takes the main
// map's) whose cells all hold picture-table entry 0 with parameter 0.
Map new_filled_map(double w, double h);

// The 32 x 32 block of the background layer whose lower-left corner is at
// (x, y) tile units; parts outside the layer are cut off and what is left is
// centred on a transparent tile; the empty picture when nothing is left.
Picture picture_from_background(double x, double y);

// A tile read from the current read file in the icon file form; on failure
// the file error flag is raised, the read offset restored and the result is
// the empty picture.
Picture read_icon_file();
// Writes the tile in the icon file form at the current write offset.
void write_icon_file(const Picture& picture);

}  // namespace kv
