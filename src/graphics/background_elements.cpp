// The elements of backgrounds: cutting from the graphic area and painting
// into it, reading and writing picture files, the transforms, and pictures
// made from tiles and maps. Each is a thin callback over the operations
// (background_transform.h, picture_file.h, paint_area.h).
#include <cmath>

#include "core/catalogue.h"
#include "core/element_form.h"
#include "core/exec.h"
#include "graphics/background_transform.h"
#include "graphics/graphics_elements.h"
#include "graphics/paint_area.h"
#include "graphics/picture_file.h"
#include "library/file_state.h"

namespace kv {

namespace {

// Each call runs the element's next argument, so the order of calls in a callback has to match the
// order of its parameter list. The result is narrowed to double for the pixel arithmetic.
double number() {
    return static_cast<double>(run_number());
}
// A position or size in tiles, in pixels (rounded, ties to even); far
// outside any area counts as just that.
int64_t pixels_of(double tiles) {
    // Ties go to the even pixel: 16.5 / 32 tiles gives 16 and 17.5 / 32 tiles gives 18.
    const double px = std::nearbyint(tiles * 32);
    // The negated test catches both very low values and NaN, which fails every ordered comparison;
    // px != px then tells the two apart. The limits come before the cast because converting a
    // double that int64_t cannot hold is undefined.
    if (!(px > -1e15)) return px != px ? 0 : int64_t(-1e15);  // NaN gives 0
    return px < 1e15 ? static_cast<int64_t>(px) : int64_t(1e15);
}
// A resize side in pixels as a double, kept beyond 32768 so that it reads as
// not given; not a number is not given either.
double side_of(double tiles) {
    // The fallback 1e9 lies outside the range resize_side_given accepts, so the side follows the
    // picture's proportions. Infinities pass through unchanged and fail the same range test.
    const double px = std::nearbyint(tiles * 32);
    return px == px ? px : 1e9;
}

// Runs a background argument into a handle of its own, for callbacks that need the source beside
// the result or have no background result at all.
Background background() {
    Background b;
    run_value(b);
    return b;
}

// The values are read in separate declarators, which C++ evaluates from left to right. Calling
// number() directly inside the argument list of copy_from_area would leave the order open and
// could swap x with y.
void op_background_get(Background& result) {
    const int64_t x = pixels_of(number()), y = pixels_of(number());
    const int64_t w = pixels_of(number()), h = pixels_of(number());
    result = copy_from_area(paint_area(), x, y, w, h);
}

// The picture is run first, then the target position, the block's corner and the block's size, as
// kDispParams lists them. Everything is evaluated before the area is touched.
void op_background_disp() {
    const Background b = background();
    const int64_t x = pixels_of(number()), y = pixels_of(number());
    const int64_t bx = pixels_of(number()), by = pixels_of(number());
    const int64_t bw = pixels_of(number()), bh = pixels_of(number());
    paint_to_area(paint_area(), b, x, y, bx, by, bw, bh);
}

// Reading and writing share the file state returned by file_state(), so neither callback takes a
// file argument.
void op_file_picture(Background& result) {
    result = read_picture_file(file_state());
}
void op_write_file_picture() {
    write_picture_file(file_state(), background());
}

// The argument is evaluated straight into the result and mirrored there. Another holder of the
// same picture is not changed, because the flip first makes the data unique.
void op_flip_h(Background& result) {
    run_value(result);
    flip_horizontal(result);
}
void op_flip_v(Background& result) {
    run_value(result);
    flip_vertical(result);
}

// Source and result stay separate, since resize_background returns a new handle and may return the
// source itself when neither side is given. The sides go through side_of rather than pixels_of to
// keep the sign, which mirrors, and the mark for a missing side.
void op_resize(Background& result) {
    const Background b = background();
    const double w = side_of(number()), h = side_of(number());
    const bool smooth = run_logic(), dither = run_logic();
    result = resize_background(b, w, h, smooth, dither);
}

// Works in place like the flips: the picture lands in the result, then the factor and the dither
// flag are read.
void op_bright(Background& result) {
    run_value(result);
    const double factor = number();
    const bool dither = run_logic();
    brighten_background(result, factor, dither);
}

// The angle is passed on as it was read, in radians; rotate_background brings it into one turn.
void op_rotate(Background& result) {
    const Background b = background();
    const double angle = number();
    const bool smooth = run_logic(), dither = run_logic();
    result = rotate_background(b, angle, smooth, dither);
}

// The map is held by the local handle while its tiles are copied, so the result does not depend on
// the map afterwards.
void op_from_map(Background& result) {
    Map m;
    run_value(m);
    result = background_from_map(m);
}
void op_from_picture(Background& result) {
    Picture p;
    run_value(p);
    result = background_from_picture(p);
}

// The picture to be cut comes first and the shape second; exchanging the two reads would exchange
// their roles.
void op_mask(Background& result) {
    run_value(result);
    const Background shape = background();
    mask_background(result, shape);
}

// Dividing by a long double keeps parts of a tile: a picture 48 pixels wide answers 1.5, where
// integer division would give 1.
long double op_picture_width() {
    return background()->width / 32.0L;
}
long double op_picture_height() {
    return background()->height / 32.0L;
}

// Short names that keep the parameter tables below readable.
constexpr ResultType kB = ResultType::kBackground, kN = ResultType::kNumber,
                     kL = ResultType::kLogic;

// The entries stand in the order in which op_background_get calls number(); a change here needs
// the same change there.
constexpr ParamSpec kGetParams[] = {{id("background_block_x"), kN, 0},
                                    {id("background_block_y"), kN, 0},
                                    {id("background_block_w"), kN, 2000000},
                                    {id("background_block_h"), kN, 2000000}};
// The picture comes first, followed by six numbers in the reading order of op_background_disp.
constexpr ParamSpec kDispParams[] = {{id("background_back"), kB},
                                     {id("background_x"), kN, 0},
                                     {id("background_y"), kN, 0},
                                     {id("background_block_x"), kN, 0},
                                     {id("background_block_y"), kN, 0},
                                     {id("background_block_w"), kN, 2000000},
                                     {id("background_block_h"), kN, 2000000}};
// A side of 2000000 tiles becomes 64000000 pixels, beyond the 32768 that resize_side_given
// accepts, so a side with this value is worked out from the other one. With both sides like that
// the picture comes back unchanged.
constexpr ParamSpec kResizeParams[] = {{id("background_resize_pic"), kB},
                                       {id("background_resize_w"), kN, 2000000},
                                       {id("background_resize_h"), kN, 2000000},
                                       {id("background_smooth"), kL, 0, false},
                                       {id("background_dither"), kL, 0, true}};
// A factor of 1 makes brighten_background return at once.
constexpr ParamSpec kBrightParams[] = {{id("background_bright_pic"), kB},
                                       {id("background_bright_factor"), kN, 1},
                                       {id("background_dither"), kL, 0, false}};
// An angle of 0 hands back the source picture without sampling it.
constexpr ParamSpec kRotateParams[] = {{id("background_rotate_pic"), kB},
                                       {id("background_rotate_angle"), kN, 0},
                                       {id("background_smooth"), kL, 0, false},
                                       {id("background_dither"), kL, 0, true}};
// Both entries are backgrounds, so their types would not reveal an exchange; the order has to
// follow op_mask.
constexpr ParamSpec kMaskParams[] = {{id("background_mask_pic"), kB},
                                     {id("background_mask_shape"), kB}};

}  // namespace

// Builds one form per callback and registers it under its name and result type. The forms are
// static because register_form receives their addresses, which have to outlive this call.
void register_background_elements() {
    using forms::leaf, forms::params, forms::single;
    // The parameter type settles which kind of callback is meant: one that fills a Background
    // passed by reference. Commands and number results go through the Callback constructor
    // instead.
    auto value = [](void (*fn)(Background&)) { return Callback::of(fn); };
    static const ElementForm get = params(value(op_background_get), kGetParams);
    static const ElementForm disp = params(Callback(op_background_disp), kDispParams);
    static const ElementForm read = leaf(value(op_file_picture));
    static const ElementForm write = single(Callback(op_write_file_picture), kB);
    static const ElementForm flip_h = single(value(op_flip_h), kB);
    static const ElementForm flip_v = single(value(op_flip_v), kB);
    static const ElementForm resize = params(value(op_resize), kResizeParams);
    static const ElementForm bright = params(value(op_bright), kBrightParams);
    static const ElementForm rotate = params(value(op_rotate), kRotateParams);
    static const ElementForm from_map = single(value(op_from_map), ResultType::kMap);
    static const ElementForm from_picture = single(value(op_from_picture), ResultType::kPicture);
    static const ElementForm mask = params(value(op_mask), kMaskParams);
    static const ElementForm width = single(Callback(op_picture_width), kB);
    static const ElementForm height = single(Callback(op_picture_height), kB);

    register_form(id("background_get"), kB, &get);
    register_form(id("background_disp"), ResultType::kCommand, &disp);
    register_form(id("file_picture"), kB, &read);
    // The same name is registered twice, and the result type tells the uses apart: as a background
    // it reads a file, as a command it writes one.
    register_form(id("file_picture"), ResultType::kCommand, &write);
    register_form(id("background_flip_h"), kB, &flip_h);
    register_form(id("background_flip_v"), kB, &flip_v);
    register_form(id("background_resize"), kB, &resize);
    register_form(id("background_bright"), kB, &bright);
    register_form(id("background_rotate"), kB, &rotate);
    register_form(id("background_from_map"), kB, &from_map);
    register_form(id("background_from_picture"), kB, &from_picture);
    register_form(id("background_mask"), kB, &mask);
    register_form(id("picture_width"), kN, &width);
    register_form(id("picture_height"), kN, &height);
}

}  // namespace kv
