// The figure commands. Each callback finds its figure (0 or 1) in its item's
// first data word; commands with an operand read that word before running
// the operand, which moves the execution pointer.
//
// Ordering matters to what a program sees: `step`, the turns, `quick`,
// `figure_dir` and putting a tile wait for the current walk to end first,
// while `figure_x` and `figure_y` change the target at once, so a program can
// steer a figure in mid-walk. After the move, figure 0's `step` waits again
// until the figure arrives; figure 1's does not, so a program can walk it
// while doing something else.
#include "interp/figure_commands.h"

#include <numbers>
#include <optional>

#include "core/catalogue.h"
#include "core/element_form.h"
#include "core/exec.h"
#include "graphics/graphic_area.h"
#include "graphics/media_tables.h"
#include "graphics/picture_ops.h"
#include "graphics/sprite_motion.h"
#include "interp/flow.h"
#include "window/message_loop.h"

namespace kv {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int32_t kTilePixels = 32;

// The figure's sprite object; null when the table has no such entry (the
// loader always makes both, but a test may not).
SpriteObject* figure_object(int32_t figure) {
    SpriteTable& sprites = sprite_table();
    return sprites.contains(figure) ? &sprites[figure] : nullptr;
}

double figure_angle(int32_t figure) {
    const SpriteObject* s = figure_object(figure);
    return s ? s->angle : 0;
}

// --- commands ------------------------------------------------------------------------

void op_step() {
    const int32_t figure = self().data1;
    wait_for_figure(figure);
    const std::optional<CellPosition> ahead = figure_cell_position(figure, true);
    if (!ahead) return;
    sprite_move_to(figure, ahead->x, ahead->y);
    if (figure == 0) wait_for_figure(figure);
}

// data2: the turn, in quarters to the left.
void op_turn() {
    const ExecItem& item = self();
    wait_for_figure(item.data1);
    sprite_turn(item.data1, figure_angle(item.data1) + item.data2 * (kPi / 2));
}

void op_set_visible() {
    const int32_t figure = self().data1;
    wait_for_figure(figure);
    const bool on = run_logic() != 0;
    sprite_show(figure, on);
}

void op_set_direction() {
    const int32_t figure = self().data1;
    wait_for_figure(figure);
    const double angle = static_cast<double>(run_number());
    sprite_turn(figure, angle);
}

void op_set_x() {
    const int32_t figure = self().data1;
    const double x = static_cast<double>(run_number());
    if (const SpriteObject* s = figure_object(figure)) sprite_move_to(figure, x, s->target_y);
}

void op_set_y() {
    const int32_t figure = self().data1;
    const double y = static_cast<double>(run_number());
    if (const SpriteObject* s = figure_object(figure)) sprite_move_to(figure, s->target_x, y);
}

// Puts the tile into the cell ahead of (data2 = 1) or under (0) the figure.
// The empty picture puts nothing, and a tile the cell already holds neither
// waits nor redraws; otherwise the figure finishes its walk first, so the
// tile appears where it stands once it got there. The cell's parameter word
// stays, and the main map's record changes in place like the cell commands.
void op_put_picture() {
    const ExecItem& item = self();
    Picture picture;
    run_value(picture);
    if (picture.is_empty_value()) return;
    const bool ahead = item.data2 != 0;
    const std::optional<CellPosition> at = figure_cell_position(item.data1, ahead);
    if (!at) return;
    if (map_cell(main_map(), at->x, at->y)->picture.same_record(picture)) return;
    wait_for_figure(item.data1);
    // The walk ends at the target the cell was taken from, so the cell stays
    // the same; the main map is looked up again all the same.
    MapCell* cell = map_cell(main_map(), at->x, at->y);
    if (!cell) return;
    cell->picture = picture;
    const int32_t px = at->x * kTilePixels, py = at->y * kTilePixels;
    mark_pixels(px, py, px + kTilePixels - 1, py + kTilePixels - 1);
}

// --- functions -----------------------------------------------------------------------

long double op_angle() {
    return figure_angle(self().data1);
}
long double op_current_x() {
    const SpriteObject* s = figure_object(self().data1);
    return s ? s->current_x : 0;
}
long double op_current_y() {
    const SpriteObject* s = figure_object(self().data1);
    return s ? s->current_y : 0;
}
uint8_t op_visible() {
    const SpriteObject* s = figure_object(self().data1);
    return s && s->visible ? 1 : 0;
}

ElementForm with_data2(ElementForm form, int32_t data2) {
    form.data2 = data2;
    return form;
}

}  // namespace

void wait_for_figure(int32_t figure) {
    // The object is looked up again after every tick: the tick may not move
    // the table, but nothing here should rely on that.
    wait_until(
        [figure] {
            const SpriteObject* s = figure_object(figure);
            return !s || s->steps_left <= 0;
        },
        kHeldByPause);
}

void show_first_figure() {
    if (figure_object(0)) sprite_show(0, true);
}

void register_figure_commands() {
    using forms::leaf, forms::single;
    constexpr ResultType kCommand = ResultType::kCommand, kNumber = ResultType::kNumber,
                         kLogic = ResultType::kLogic, kPicture = ResultType::kPicture;
    struct Names {
        int32_t step, turn_left, turn_right, turn_back, quick, dir, x, y, ahead, under;
    };
    static constexpr Names kNames[2] = {
        {id("step"), id("turn_left"), id("turn_right"), id("turn_back"), id("quick"),
         id("figure_dir"), id("figure_x"), id("figure_y"), id("picture_ahead"),
         id("picture_under")},
        {id("step2"), id("turn_left2"), id("turn_right2"), id("turn_back2"), id("quick2"),
         id("figure_dir2"), id("figure_x2"), id("figure_y2"), id("picture_ahead2"),
         id("picture_under2")},
    };
    // Ten command forms and four function forms per figure.
    static ElementForm commands[2][10], functions[2][4];
    for (int32_t f = 0; f < 2; ++f) {
        ElementForm* c = commands[f];
        c[0] = leaf(Callback(op_step), f);
        c[1] = with_data2(leaf(Callback(op_turn), f), 1);
        c[2] = with_data2(leaf(Callback(op_turn), f), -1);
        c[3] = with_data2(leaf(Callback(op_turn), f), 2);
        c[4] = single(Callback(op_set_visible), kLogic, f);
        c[5] = single(Callback(op_set_direction), kNumber, f);
        c[6] = single(Callback(op_set_x), kNumber, f);
        c[7] = single(Callback(op_set_y), kNumber, f);
        c[8] = with_data2(single(Callback(op_put_picture), kPicture, f), 1);
        c[9] = with_data2(single(Callback(op_put_picture), kPicture, f), 0);
        const Names& n = kNames[f];
        const int32_t ids[10] = {n.step, n.turn_left, n.turn_right, n.turn_back, n.quick,
                                 n.dir,  n.x,         n.y,          n.ahead,     n.under};
        for (int i = 0; i < 10; ++i) register_form(ids[i], kCommand, &c[i]);

        ElementForm* v = functions[f];
        v[0] = leaf(Callback(op_angle), f);
        v[1] = leaf(Callback(op_current_x), f);
        v[2] = leaf(Callback(op_current_y), f);
        v[3] = leaf(Callback(op_visible), f);
        register_form(n.dir, kNumber, &v[0]);
        register_form(n.x, kNumber, &v[1]);
        register_form(n.y, kNumber, &v[2]);
        register_form(n.quick, kLogic, &v[3]);
    }
}

}  // namespace kv
