// The elements of pictures, maps and cells: tiles taken from maps, from the
// cells of the figures and from the background layer, icon files, map
// copies and new maps, and the parameter word of each cell.
//
// A cell's parameter word holds three numbers (bits 0-9, 10-19, 20-26) and
// five flags (bits 27-31); only the program gives them meaning. The figures'
// cell commands change the main map's record in place, so every variable
// sharing it sees the change, and mark nothing for redraw.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/catalogue.h"
#include "core/element_form.h"
#include "core/exec.h"
#include "graphics/graphic_area.h"
#include "graphics/graphics_elements.h"
#include "graphics/icon_file.h"
#include "graphics/media_tables.h"
#include "graphics/picture_ops.h"
#include "library/file_state.h"
#include "library/integer_operand.h"

namespace kv {

namespace {

constexpr ResultType kNumber = ResultType::kNumber;
constexpr ResultType kLogic = ResultType::kLogic;
constexpr ResultType kPictureType = ResultType::kPicture;
constexpr ResultType kMapType = ResultType::kMap;
constexpr ResultType kCommand = ResultType::kCommand;

// Runs the next operand and turns it into an int32_t. Each call moves on by one operand, so the
// order of the calls in an element function has to match the order of its parameter table.
int32_t int_operand() {
    return integer_operand(static_cast<double>(run_number()));
}

// --- picture results -----------------------------------------------------------------

void op_picture_empty(Picture& out) {
    out.set_empty();
}

// data1: the figure (0 or 1).
void op_picture_under(Picture& out) {
    // op_picture_ahead makes the same call with true; that flag alone chooses between the cell
    // under the figure and the one ahead of it.
    out = figure_cell_picture(self().data1, false);
}
void op_picture_ahead(Picture& out) {
    out = figure_cell_picture(self().data1, true);
}

void op_picture_get(Picture& out) {
    // The operands are run in two statements because C++ leaves the evaluation order of call
    // arguments open; inside one call, x and y could change places. They stay doubles, as any
    // rounding is left to picture_from_background.
    const double x = static_cast<double>(run_number());
    const double y = static_cast<double>(run_number());
    out = picture_from_background(x, y);
}

void op_map_picture(Picture& out) {
    Map map;
    run_value(map);
    const int32_t x = int_operand();
    const int32_t y = int_operand();
    // A null cell means that the map has none at x, y; the result is then the empty picture and no
    // error is raised here.
    const MapCell* cell = map_cell(map, x, y);
    if (cell)
        out = cell->picture;
    else
        out.set_empty();
}

void op_read_icon(Picture& out) {
    out = read_icon_file();
}
void op_write_icon() {
    Picture picture;
    run_value(picture);
    write_icon_file(picture);
}

// --- maps ----------------------------------------------------------------------------

void op_main_map(Map& out) {
    out = main_map();
}
// The default of a map parameter: kCellParams and kMapCopyParams hold this function's address, so
// a map operand that is left out becomes the main map.
Callback main_map_default() {
    return Callback::of(&op_main_map);
}

// Runs the operands in the order of kMapCopyParams, the whole target side before the source side,
// and copies only when all eight are known. The result is the target as copy_map_block leaves it,
// so the assignment follows the call.
void op_map_copy(Map& out) {
    Map target;
    run_value(target);
    const int32_t x = int_operand();
    const int32_t y = int_operand();
    Map source;
    run_value(source);
    const int32_t sx = int_operand();
    const int32_t sy = int_operand();
    const int32_t w = int_operand();
    const int32_t h = int_operand();
    copy_map_block(target, x, y, source, sx, sy, w, h);
    out = target;
}

void op_map_new(Map& out) {
    const double w = static_cast<double>(run_number());
    const double h = static_cast<double>(run_number());
    out = new_filled_map(w, h);
}

// Runs a map operand first. Its partner op_main_map_width runs none; the optional form registered
// below holds both, one for each way of writing the element. The two height functions pair up in
// the same way.
long double op_map_width() {
    Map map;
    run_value(map);
    return map->width;
}
long double op_map_height() {
    Map map;
    run_value(map);
    return map->height;
}
long double op_main_map_width() {
    return main_map()->width;
}
long double op_main_map_height() {
    return main_map()->height;
}

// data1: the field or flag of the parameter word.
uint32_t operand_cell_parameter(bool& exists) {
    Map map;
    run_value(map);
    const int32_t x = int_operand();
    const int32_t y = int_operand();
    const MapCell* cell = map_cell(map, x, y);
    // A missing cell and a cell whose word is 0 both return 0; `exists` is what tells them apart.
    exists = cell != nullptr;
    return cell ? cell->parameter : 0;
}
long double op_map_num() {
    // Taken before the operands are run, so it is this element's own field whatever running them
    // does to self(). op_map_flag keeps the same order.
    const CellField field = static_cast<CellField>(self().data1);
    bool exists;
    const uint32_t word = operand_cell_parameter(exists);
    return exists ? cell_field(word, field) : 0;
}
uint8_t op_map_flag() {
    const CellField field = static_cast<CellField>(self().data1);
    bool exists;
    const uint32_t word = operand_cell_parameter(exists);
    // The field's value is reduced to 0 or 1, and a missing cell reads as a cleared flag.
    return exists && cell_field(word, field) ? 1 : 0;
}

// --- the figures' cells: data1 the field, data2 the figure ---------------------------

long double op_cell_num() {
    // Takes no operands: the figure in data2 picks the cell and data1 the field. Where the figure
    // has no cell the number is 0, as op_map_num gives for a position outside the map.
    const MapCell* cell = figure_cell(self().data2, false);
    return cell ? cell_field(cell->parameter, static_cast<CellField>(self().data1)) : 0;
}
uint8_t op_cell_flag() {
    const MapCell* cell = figure_cell(self().data2, false);
    return cell && cell_field(cell->parameter, static_cast<CellField>(self().data1)) ? 1 : 0;
}
void op_set_cell_num() {
    const ExecItem& item = self();
    // The value is run before the cell is looked up, so no cell pointer is held while other code
    // runs. Without a cell the operand has still been run, but its value is dropped. A negative
    // value wraps in the cast below: -1 reaches with_cell_field as 4294967295.
    const int32_t value = int_operand();
    if (MapCell* cell = figure_cell(item.data2, false))
        cell->parameter = with_cell_field(cell->parameter, static_cast<CellField>(item.data1),
                                          static_cast<uint32_t>(value));
}
void op_set_cell_flag() {
    const ExecItem& item = self();
    // Brought to exactly 0 or 1, since the field to be written is a single bit.
    const uint32_t value = run_logic() ? 1 : 0;
    if (MapCell* cell = figure_cell(item.data2, false))
        cell->parameter =
            with_cell_field(cell->parameter, static_cast<CellField>(item.data1), value);
}

// --- the display ---------------------------------------------------------------------

void op_screen_capture() {
    screen_capture();
}

constexpr ParamSpec kPictureGetParams[] = {{id("background_block_x"), kNumber, 0},
                                           {id("background_block_y"), kNumber, 0}};
// Shared by op_map_picture, op_map_num and op_map_flag, which all run map, x and y in this order;
// a change here has to be made in each of them.
constexpr ParamSpec kCellParams[] = {{id("map_cell_map"), kMapType, 0, false, &main_map_default},
                                     {id("map_cell_x"), kNumber, 0},
                                     {id("map_cell_y"), kNumber, 0}};
// The entries stand in the order in which op_map_copy runs them: target map, x, y, source map, x,
// y, width, height.
constexpr ParamSpec kMapCopyParams[] = {
    {id("map_cell_map"), kMapType, 0, false, &main_map_default},
    {id("map_cell_x"), kNumber, 0},
    {id("map_cell_y"), kNumber, 0},
    {id("map_copy_src"), kMapType, 0, false, &main_map_default},
    {id("map_copy_src_x"), kNumber, 0},
    {id("map_copy_src_y"), kNumber, 0},
    {id("map_copy_w"), kNumber, 2000000},
    {id("map_copy_h"), kNumber, 2000000},
};
constexpr ParamSpec kMapNewParams[] = {{id("map_new_w"), kNumber, 0},
                                       {id("map_new_h"), kNumber, 0}};

// Callback::of wraps functions that write their result through a reference; those that return a
// value or give none go through the Callback constructor.
ElementForm picture_form(void (*f)(Picture&), int32_t data1 = 0) {
    return forms::leaf(Callback::of(f), data1);
}

}  // namespace

// register_form is given the address of each form, so the forms are static and outlive this call.
void register_picture_elements() {
    using forms::leaf, forms::params, forms::single;
    static const ElementForm empty = picture_form(op_picture_empty);
    static const ElementForm ahead[2] = {picture_form(op_picture_ahead, 0),
                                         picture_form(op_picture_ahead, 1)};
    static const ElementForm under[2] = {picture_form(op_picture_under, 0),
                                         picture_form(op_picture_under, 1)};
    static const ElementForm get = params(Callback::of(&op_picture_get), kPictureGetParams);
    static const ElementForm read_icon = picture_form(op_read_icon);
    static const ElementForm write_icon = single(Callback(op_write_icon), kPictureType);
    static const ElementForm map_picture = params(Callback::of(&op_map_picture), kCellParams);
    register_form(id("picture_empty"), kPictureType, &empty);
    register_form(id("picture_ahead"), kPictureType, &ahead[0]);
    register_form(id("picture_ahead2"), kPictureType, &ahead[1]);
    register_form(id("picture_under"), kPictureType, &under[0]);
    register_form(id("picture_under2"), kPictureType, &under[1]);
    register_form(id("picture_get"), kPictureType, &get);
    register_form(id("file_icon"), kPictureType, &read_icon);
    // The same ID as the line above with another result type: as a picture file_icon reads the
    // icon, as a command it writes one.
    register_form(id("file_icon"), kCommand, &write_icon);
    register_form(id("map_picture"), kPictureType, &map_picture);

    static const ElementForm copy = params(Callback::of(&op_map_copy), kMapCopyParams);
    static const ElementForm make = params(Callback::of(&op_map_new), kMapNewParams);
    register_form(id("map_copy"), kMapType, &copy);
    register_form(id("map_new"), kMapType, &make);

    // The first callback serves the element with a map operand, the second the element without
    // one.
    static const ElementForm width =
        forms::optional(Callback(op_map_width), Callback(op_main_map_width), kMapType);
    static const ElementForm height =
        forms::optional(Callback(op_map_height), Callback(op_main_map_height), kMapType);
    register_form(id("map_width"), kNumber, &width);
    register_form(id("map_height"), kNumber, &height);

    // Not const, because data1 is set after params() has built the form. The index itself becomes
    // the CellField, so the three number fields must have the values 0, 1 and 2, and the map_num
    // IDs must follow one another.
    static ElementForm map_nums[3], map_flags[5];
    for (int i = 0; i < 3; ++i) {
        map_nums[i] = params(Callback(op_map_num), kCellParams);
        map_nums[i].data1 = i;
        register_form(id("map_num1") + i, kNumber, &map_nums[i]);
    }
    for (int i = 0; i < 5; ++i) {
        map_flags[i] = params(Callback(op_map_flag), kCellParams);
        // The flags count on from CellField::flag1, so the five enumerators have to be
        // consecutive, like the map_flag IDs.
        map_flags[i].data1 = static_cast<int32_t>(CellField::flag1) + i;
        register_form(id("map_flag1") + i, kLogic, &map_flags[i]);
    }

    // The IDs run cell_num1, cell2_num1, cell_num2 ... cell2_num3, then the flags likewise.
    static ElementForm cell_nums[6], set_cell_nums[6], cell_flags[10], set_cell_flags[10];
    // Field and figure alternate with the IDs: i = 3 gives field 3 / 2 = 1 and figure 3 % 2 = 1,
    // which is cell2_num2. Each ID is registered twice, as a number that reads the field and as a
    // command that sets it.
    for (int i = 0; i < 6; ++i) {
        cell_nums[i] = leaf(Callback(op_cell_num), i / 2);
        cell_nums[i].data2 = i % 2;
        set_cell_nums[i] = single(Callback(op_set_cell_num), kNumber, i / 2);
        set_cell_nums[i].data2 = i % 2;
        register_form(id("cell_num1") + i, kNumber, &cell_nums[i]);
        register_form(id("cell_num1") + i, kCommand, &set_cell_nums[i]);
    }
    for (int i = 0; i < 10; ++i) {
        // For i = 7 this is flag1 + 3 with figure 1, thus cell2_flag4.
        const int32_t field = static_cast<int32_t>(CellField::flag1) + i / 2;
        cell_flags[i] = leaf(Callback(op_cell_flag), field);
        cell_flags[i].data2 = i % 2;
        set_cell_flags[i] = single(Callback(op_set_cell_flag), kLogic, field);
        set_cell_flags[i].data2 = i % 2;
        register_form(id("cell_flag1") + i, kLogic, &cell_flags[i]);
        register_form(id("cell_flag1") + i, kCommand, &set_cell_flags[i]);
    }

    static const ElementForm capture = leaf(Callback(op_screen_capture));
    register_form(id("screen_capture"), kCommand, &capture);
}

}  // namespace kv
