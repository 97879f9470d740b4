// The elements of drawing: the pen commands, graphic text and the colour
// functions. Each command takes its own colour and width; there is no pen
// state between commands. Thin callbacks over drawing.h and text_output.h.
#include <algorithm>
#include <cmath>

#include "core/catalogue.h"
#include "core/element_form.h"
#include "core/exec.h"
#include "graphics/drawing.h"
#include "graphics/graphics_elements.h"
#include "graphics/media_tables.h"
#include "graphics/paint_area.h"
#include "graphics/palette.h"
#include "graphics/text_output.h"
#include "library/font_cache.h"
#include "library/integer_operand.h"
#include "library/text.h"

namespace kv {

namespace {

constexpr double kWhite = 16777215;

// Each call runs the next operand of the element being executed, so a callback must make its calls
// in the order of its ParamSpec table. The callbacks read operands in separate declarations or
// statements because C++ leaves the order of evaluation inside one argument list open.
double number() {
    return static_cast<double>(run_number());
}
// A coordinate in tiles as pixels (rounded, ties to even); far outside any
// area counts as just that.
int64_t px(double tiles) {
    // At 32 pixels a tile, 1.5 tiles give 48; a half pixel goes to the even neighbour, so 1/64
    // tile gives 0 and 3/64 give 2.
    const double v = std::nearbyint(tiles * 32);
    // Only NaN differs from itself. It is caught here because the clamp cannot bring it into range
    // and converting it to an integer is undefined; the limits below keep the other values,
    // infinities included, within int64_t.
    if (v != v) return 0;
    return static_cast<int64_t>(std::clamp(v, -1e12, 1e12));
}
uint8_t colour() {
    return index_of_colour_number(number());
}
// The pen width in whole pixels; 0 or less draws nothing.
int32_t width() {
    const int32_t w = integer_operand(number());
    return w == INT32_MIN ? 0 : std::min(w, kLargestPenWidth);
}

void op_point() {
    const uint8_t c = colour();
    const int32_t w = width();
    const int64_t x = px(number()), y = px(number());
    draw_dot(paint_area(), x, y, w, c);
}

void op_line() {
    const uint8_t c = colour();
    const int32_t w = width();
    const int64_t x1 = px(number()), y1 = px(number()), x2 = px(number()), y2 = px(number());
    draw_line(paint_area(), x1, y1, x2, y2, w, c);
}

void op_box() {
    const uint8_t c = colour();
    const int32_t w = width();
    const int64_t x1 = px(number()), y1 = px(number()), x2 = px(number()), y2 = px(number());
    draw_box(paint_area(), x1, y1, x2, y2, w, c);
}

void op_box_fill() {
    const uint8_t c = colour();
    const int64_t x1 = px(number()), y1 = px(number()), x2 = px(number()), y2 = px(number());
    fill_box(paint_area(), x1, y1, x2, y2, c);
}

void op_fill() {
    const uint8_t c = colour();
    const int64_t x = px(number()), y = px(number());
    flood_fill(paint_area(), x, y, c);
}

void op_circle() {
    const uint8_t c = colour();
    // Read with number() instead of width(), so the cap at kLargestPenWidth does not apply either.
    const double pen = number();  // pixels, not rounded
    const int64_t x = px(number()), y = px(number());
    // The radius stays in tiles while the centre is already in pixels; draw_circle() is given this
    // mixture.
    const double r = number();
    draw_circle(paint_area(), x, y, r, pen, c);
}

void op_circle_fill() {
    const uint8_t c = colour();
    const int64_t x = px(number()), y = px(number());
    // Twice the radius at 32 pixels a tile: a radius of 1.5 gives a diameter of 96. The pen cap is
    // not applied, and a result of 0 or less, INT32_MIN included, draws nothing.
    const int32_t diameter = integer_operand(number() * 64);
    if (diameter > 0) draw_dot(paint_area(), x, y, diameter, c);
}

void op_triangle() {
    const uint8_t c = colour();
    int64_t v[6];
    for (int64_t& p : v)
        p = px(number());
    fill_triangle(paint_area(), v[0], v[1], v[2], v[3], v[4], v[5], c);
}

void op_sphere() {
    const uint8_t c = colour();
    const int64_t x = px(number()), y = px(number());
    const int32_t diameter = integer_operand(number() * 64);
    if (diameter >= 1) draw_sphere(paint_area(), x, y, diameter, c);
}

void op_textout() {
    // Holds the characters that t.text only views, so it must stay in scope until draw_text() has
    // returned.
    TextHandle text;
    run_value(text);
    const uint8_t c = colour();
    TextOutput t;
    t.text = text.view();
    // The comma operator runs its left side first, so these joined assignments still read the
    // operands in the order of kTextoutParams. Angle, height and width go on as given, without
    // px().
    t.x = px(number()), t.y = px(number());
    t.angle = number();
    t.height = number();
    t.width = number();
    t.bold = run_logic(), t.italic = run_logic(), t.underline = run_logic();
    t.strikeout = run_logic(), t.serif = run_logic(), t.fixed = run_logic();
    // Not an operand but the shared setting that op_set_centring_width() changes; it is read after
    // all the operands have run.
    t.centring_width = text_centring_width();
    draw_text(paint_area(), font_cache(), t, c);
}

void op_set_centring_width() {
    const int64_t w = px(number());
    // px() can return up to 1e12, which int32_t cannot hold, so the value is limited to 2^30
    // pixels (33554432 tiles) either way before it is narrowed.
    set_text_centring_width(static_cast<int32_t>(std::clamp<int64_t>(w, -1 << 30, 1 << 30)));
}
// Works back from the stored whole pixels, so a width may return rounded: 0.3 tiles are stored as
// 10 pixels and read as 0.3125.
long double op_centring_width() {
    return text_centring_width() / 32.0L;
}

// The colour number stays a double and is not reduced to a palette index as in the pen commands.
// It has a variable of its own so that it is run before the level.
long double op_colour_bright() {
    const double c = number();
    return colour_at_brightness(c, number());
}
long double op_colour_rgb() {
    const double r = number(), g = number();
    return colour_of_channels(r, g, number());
}
long double op_point_colour() {
    const int64_t x = px(number()), y = px(number());
    const Canvas& a = paint_area();
    // The test uses the full 64-bit coordinates and must come before y is narrowed: a huge y could
    // otherwise wrap to a valid row. Points off the area give 0.
    if (!a.inside(x, y)) return 0;
    return colour_number_of_index(a.row(static_cast<int32_t>(y))[x]);
}

constexpr ResultType kN = ResultType::kNumber, kL = ResultType::kLogic, kT = ResultType::kText;
constexpr ParamSpec kColour = {id("graph_color"), kN, kWhite};
constexpr ParamSpec kWidth = {id("graph_width"), kN, 1};

constexpr ParamSpec kPointParams[] = {
    kColour, kWidth, {id("point_x"), kN, 0}, {id("point_y"), kN, 0}};
constexpr ParamSpec kLineParams[] = {kColour,
                                     kWidth,
                                     {id("line_x1"), kN, 0},
                                     {id("line_y1"), kN, 0},
                                     {id("line_x2"), kN, 1},
                                     {id("line_y2"), kN, 1}};
constexpr ParamSpec kBoxParams[] = {kColour,
                                    kWidth,
                                    {id("box_x1"), kN, 0},
                                    {id("box_y1"), kN, 0},
                                    {id("box_x2"), kN, 1},
                                    {id("box_y2"), kN, 1}};
// With its corners left out the box runs from 0, 0 to 2000000 tiles, which is 64000000 pixels,
// instead of the single tile that box defaults to.
constexpr ParamSpec kBoxFillParams[] = {kColour,
                                        {id("box_fill_x1"), kN, 0},
                                        {id("box_fill_y1"), kN, 0},
                                        {id("box_fill_x2"), kN, 2000000},
                                        {id("box_fill_y2"), kN, 2000000}};
constexpr ParamSpec kFillParams[] = {kColour, {id("fill_x"), kN, 0}, {id("fill_y"), kN, 0}};
constexpr ParamSpec kCircleParams[] = {
    kColour, kWidth, {id("circle_x"), kN, 1}, {id("circle_y"), kN, 1}, {id("circle_r"), kN, 1}};
constexpr ParamSpec kCircleFillParams[] = {kColour,
                                           {id("circle_fill_x"), kN, 1},
                                           {id("circle_fill_y"), kN, 1},
                                           {id("circle_fill_r"), kN, 1}};
// The defaults make a right-angled triangle over half of one tile, with corners at pixels 0, 0
// then 32, 0 then 0, 32.
constexpr ParamSpec kTriangleParams[] = {kColour,
                                         {id("triangle_x1"), kN, 0},
                                         {id("triangle_y1"), kN, 0},
                                         {id("triangle_x2"), kN, 1},
                                         {id("triangle_y2"), kN, 0},
                                         {id("triangle_x3"), kN, 0},
                                         {id("triangle_y3"), kN, 1}};
constexpr ParamSpec kSphereParams[] = {
    kColour, {id("sphere_x"), kN, 1}, {id("sphere_y"), kN, 1}, {id("sphere_r"), kN, 1}};
constexpr ParamSpec kTextoutParams[] = {{id("textout_text"), kT},
                                        kColour,
                                        {id("textout_x"), kN, 0},
                                        {id("textout_y"), kN, 0},
                                        {id("textout_angle"), kN, 0},
                                        {id("textout_h"), kN, 0},
                                        {id("textout_w"), kN, 0},
                                        {id("textout_bold"), kL, 0, false},
                                        {id("textout_italic"), kL, 0, false},
                                        {id("textout_underline"), kL, 0, false},
                                        {id("textout_strikeout"), kL, 0, false},
                                        {id("textout_serif"), kL, 0, false},
                                        {id("textout_courier"), kL, 0, false}};
constexpr ParamSpec kBrightParams[] = {kColour, {id("color_bright_level"), kN, 1}};
constexpr ParamSpec kRgbParams[] = {
    {id("color_rgb_r"), kN, 0}, {id("color_rgb_g"), kN, 0}, {id("color_rgb_b"), kN, 0}};
constexpr ParamSpec kPointColourParams[] = {{id("point_color_x"), kN, 0},
                                            {id("point_color_y"), kN, 0}};

}  // namespace

// Has external linkage and is not registered below. The entry is checked against both ends of the
// picture table before use, and one outside it gives white.
long double op_colour_of_picture() {
    const int32_t entry = self().data1;
    if (entry < 0 || entry >= picture_table().count()) return kWhite;
    // Row 16, column 16 of the 32 x 32 tile, offset 528: the pixel just above and right of its
    // centre, since rows run from the bottom.
    return colour_number_of_index(pixels(picture_at(entry))[16 * 32 + 16]);
}

void register_drawing_elements() {
    using forms::leaf, forms::params, forms::single;
    constexpr ResultType kC = ResultType::kCommand;
    // register_form() is given addresses, so the forms are static and outlive this call.
    static const ElementForm point = params(Callback(op_point), kPointParams);
    static const ElementForm line = params(Callback(op_line), kLineParams);
    static const ElementForm box = params(Callback(op_box), kBoxParams);
    static const ElementForm box_fill = params(Callback(op_box_fill), kBoxFillParams);
    static const ElementForm fill = params(Callback(op_fill), kFillParams);
    static const ElementForm circle = params(Callback(op_circle), kCircleParams);
    static const ElementForm circle_fill = params(Callback(op_circle_fill), kCircleFillParams);
    static const ElementForm triangle = params(Callback(op_triangle), kTriangleParams);
    static const ElementForm sphere = params(Callback(op_sphere), kSphereParams);
    static const ElementForm textout = params(Callback(op_textout), kTextoutParams);
    static const ElementForm set_width = single(Callback(op_set_centring_width), kN);
    static const ElementForm get_width = leaf(Callback(op_centring_width));
    static const ElementForm bright = params(Callback(op_colour_bright), kBrightParams);
    static const ElementForm rgb = params(Callback(op_colour_rgb), kRgbParams);
    static const ElementForm point_colour = params(Callback(op_point_colour), kPointColourParams);

    register_form(id("point"), kC, &point);
    register_form(id("line"), kC, &line);
    register_form(id("box"), kC, &box);
    register_form(id("box_fill"), kC, &box_fill);
    register_form(id("fill"), kC, &fill);
    register_form(id("circle"), kC, &circle);
    register_form(id("circle_fill"), kC, &circle_fill);
    register_form(id("triangle"), kC, &triangle);
    register_form(id("sphere"), kC, &sphere);
    register_form(id("textout"), kC, &textout);
    // One name stands for two elements, told apart by result type: as a command it sets the
    // centring width, as a number it reads it.
    register_form(id("graph_area_width"), kC, &set_width);
    register_form(id("graph_area_width"), kN, &get_width);
    register_form(id("color_bright"), kN, &bright);
    register_form(id("color_rgb"), kN, &rgb);
    register_form(id("point_color"), kN, &point_colour);
}

}  // namespace kv
