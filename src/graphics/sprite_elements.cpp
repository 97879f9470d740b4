// The elements of sprites: the properties of one sprite variable or list
// element (position, direction, visibility, motion, phase, status), which
// stand for their sprite wherever the program names them, and the commands
// on all sprites (shifting them, the rectangle they are drawn in).
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/catalogue.h"
#include "core/element_form.h"
#include "core/exec.h"
#include "core/variable_element.h"
#include "graphics/graphic_area.h"
#include "graphics/graphics_elements.h"
#include "graphics/media_tables.h"
#include "graphics/sprite_motion.h"

namespace kv {

namespace {

using Callbacks = std::array<Callback, kAddressKinds>;

// --- one sprite's properties -----------------------------------------------------------

using NumberAct = void (*)(int32_t sprite, double value);
using NumberGet = long double (*)(const SpriteObject& sprite, int32_t index);
using LogicGet = uint8_t (*)(const SpriteObject& sprite);

// The sprite is chosen before the value is evaluated, as for an assignment.
template <Address K, NumberAct Act>
void op_set_number() {
    // Filled in by variable_entry and handed to apply_auto_step at the end, so the step comes
    // after the operand has been evaluated and the property set.
    int32_t list;
    const int32_t sprite = variable_entry<K>(self(), sprite_table().count(), list);
    const double value = static_cast<double>(run_number());
    Act(sprite, value);
    apply_auto_step(list);
}

// The same order as op_set_number, with a logic operand: choose the sprite, evaluate, act, then
// step.
template <Address K>
void op_set_visible() {
    int32_t list;
    const int32_t sprite = variable_entry<K>(self(), sprite_table().count(), list);
    const bool on = run_logic() != 0;
    sprite_show(sprite, on);
    apply_auto_step(list);
}

template <Address K, NumberGet Get>
long double op_get_number() {
    SpriteTable& table = sprite_table();
    int32_t list;
    const int32_t sprite = variable_entry<K>(self(), table.count(), list);
    // An entry without a sprite reads as 0, and the automatic step below still takes place.
    const long double value = table.contains(sprite) ? Get(table[sprite], sprite) : 0;
    apply_auto_step(list);
    return value;
}

template <Address K, LogicGet Get>
uint8_t op_get_logic() {
    SpriteTable& table = sprite_table();
    int32_t list;
    const int32_t sprite = variable_entry<K>(self(), table.count(), list);
    const uint8_t value = table.contains(sprite) ? Get(table[sprite]) : 0;
    apply_auto_step(list);
    return value;
}

// Setting one coordinate passes the other one's target, not its current value, so two settings in
// a row combine: x to 5 and then y to 7 asks for (5, 7) even if the sprite has not arrived at
// either.
void move_to_x(int32_t sprite, double x) {
    if (sprite_table().contains(sprite)) sprite_move_to(sprite, x, sprite_table()[sprite].target_y);
}
void move_to_y(int32_t sprite, double y) {
    if (sprite_table().contains(sprite)) sprite_move_to(sprite, sprite_table()[sprite].target_x, y);
}

// The position functions read the current place while the commands work on the target, so a value
// read back can differ from the one just set.
long double current_x(const SpriteObject& s, int32_t) {
    return s.current_x;
}
long double current_y(const SpriteObject& s, int32_t) {
    return s.current_y;
}
long double angle(const SpriteObject& s, int32_t) {
    return s.angle;
}
// The one getter that uses the index, because sprite_next_phase takes a sprite number; the others
// ignore it to share the NumberGet signature.
long double next_phase(const SpriteObject&, int32_t sprite) {
    return sprite_next_phase(sprite);
}
long double status(const SpriteObject& s, int32_t) {
    return s.status;
}
// Moving means that steps are left, whatever the distance to the target.
uint8_t moving(const SpriteObject& s) {
    return s.steps_left > 0 ? 1 : 0;
}
uint8_t visible(const SpriteObject& s) {
    return s.visible ? 1 : 0;
}

// The callbacks are picked by the numeric value of Address, so the builders below must list them
// in the order of that enumeration.
struct Property {
    ResultType operand = ResultType::kCommand;  // kCommand: none (a function)
    Callbacks callbacks;
};

// The action is a template argument, which gives each pairing of action and address kind a plain
// function of its own that fits in a Callback.
template <NumberAct Act>
Property number_command() {
    return {ResultType::kNumber,
            {Callback(&op_set_number<Address::global, Act>),
             Callback(&op_set_number<Address::global_list, Act>),
             Callback(&op_set_number<Address::local, Act>),
             Callback(&op_set_number<Address::local_list, Act>)}};
}

Property visibility_command() {
    return {
        ResultType::kLogic,
        {Callback(&op_set_visible<Address::global>),
         Callback(&op_set_visible<Address::global_list>), Callback(&op_set_visible<Address::local>),
         Callback(&op_set_visible<Address::local_list>)}};
}

// A function has no operand, which kCommand marks here; compile_property then compiles no child.
template <NumberGet Get>
Property number_function() {
    return {ResultType::kCommand,
            {Callback(&op_get_number<Address::global, Get>),
             Callback(&op_get_number<Address::global_list, Get>),
             Callback(&op_get_number<Address::local, Get>),
             Callback(&op_get_number<Address::local_list, Get>)}};
}

template <LogicGet Get>
Property logic_function() {
    return {ResultType::kCommand,
            {Callback(&op_get_logic<Address::global, Get>),
             Callback(&op_get_logic<Address::global_list, Get>),
             Callback(&op_get_logic<Address::local, Get>),
             Callback(&op_get_logic<Address::local_list, Get>)}};
}

// The type is that of the element itself: kCommand for setting, or the type of the value returned.
// The operand type of a setting is kept in the property.
struct PropertyRow {
    int32_t id;
    ResultType type;
    Property property;
};

const PropertyRow* property_rows(size_t& count) {
    using R = ResultType;
    // Most names occur twice, as a command and as a function, and differ only in type. A row's
    // index is what data1 of its form holds, so registration and compilation must both use this
    // one array.
    static const PropertyRow rows[] = {
        {id("sprite_x"), R::kCommand, number_command<move_to_x>()},
        {id("sprite_y"), R::kCommand, number_command<move_to_y>()},
        {id("sprite_dir"), R::kCommand, number_command<sprite_turn>()},
        {id("sprite_vis"), R::kCommand, visibility_command()},
        {id("sprite_phase"), R::kCommand, number_command<sprite_set_phase>()},
        {id("sprite_status"), R::kCommand, number_command<sprite_set_status>()},
        {id("sprite_x"), R::kNumber, number_function<current_x>()},
        {id("sprite_y"), R::kNumber, number_function<current_y>()},
        {id("sprite_dir"), R::kNumber, number_function<angle>()},
        {id("sprite_phase"), R::kNumber, number_function<next_phase>()},
        {id("sprite_status"), R::kNumber, number_function<status>()},
        {id("sprite_move"), R::kLogic, logic_function<moving>()},
        {id("sprite_vis"), R::kLogic, logic_function<visible>()},
    };
    count = std::size(rows);
    return rows;
}

// A property compiles only as a reference to a property item of a sprite;
// form.data1 is its row.
bool compile_property(int32_t index, const ElementForm& form) {
    size_t count;
    const Property& p = property_rows(count)[form.data1].property;
    const VariableElementLink& link = variable_element_link();
    // Tells setting from reading, since only commands carry an operand.
    const bool command = p.operand != ResultType::kCommand;
    VariableAddress address;
    // Covers a link that has not been set as well as a child that is no sprite reference; nothing
    // has been appended at this point.
    if (!link.address_of || !link.address_of(index, ResultType::kSprite, command, address))
        return false;
    // The callback goes in ahead of its operand, matching the run order: the operation starts,
    // chooses its sprite and only then evaluates the number or logic value.
    append(p.callbacks[static_cast<size_t>(address.kind)], address.data1, address.data2);
    return !command || link.compile_first_child(index, p.operand);
}

// --- all sprites -----------------------------------------------------------------------

void op_shift_x() {
    sprite_shift(static_cast<double>(run_number()), 0);
}
void op_shift_y() {
    sprite_shift(0, static_cast<double>(run_number()));
}

// data1: which edge, in the order left, bottom, right, top.
void op_clip() {
    const int32_t edge = self().data1;
    const double tiles = static_cast<double>(run_number());
    constexpr double kLimit = 32000000;
    // Not-a-number becomes 0 and huge values stop at 32000000 pixels either way, so the conversion
    // to int32_t below stays in range.
    const double pixels = std::isnan(tiles) ? 0 : std::clamp(tiles * kTileSize, -kLimit, kLimit);
    // Rounds to the nearest pixel; under the default rounding mode a half goes to the even
    // neighbour, so 40.5 gives 40.
    const int32_t value = static_cast<int32_t>(std::nearbyint(pixels));
    SpriteClip& clip = graphic_area().sprite_clip;
    // The order must agree with the numbers 0 to 3 given to the four clip forms at registration.
    int32_t* edges[] = {&clip.left, &clip.bottom, &clip.right, &clip.top};
    // An unchanged edge skips marking the whole area for redrawing.
    if (*edges[edge] == value) return;
    *edges[edge] = value;
    // Moving an edge can uncover or hide parts of sprites anywhere, so no smaller set of tiles is
    // worked out.
    mark_all_tiles();
}

}  // namespace

void register_sprite_elements() {
    size_t count;
    const PropertyRow* rows = property_rows(count);
    // Static and sized once, because registration receives pointers to the elements; growing the
    // vector later would move them.
    static std::vector<ElementForm> forms(count);
    for (size_t i = 0; i < count; ++i) {
        forms[i] = forms::custom(compile_property);
        // Leads compile_property back to the row, since all the property forms share that one
        // function.
        forms[i].data1 = static_cast<int32_t>(i);
        register_form(rows[i].id, rows[i].type, &forms[i]);
    }

    static const ElementForm shift_x = forms::single(Callback(op_shift_x), ResultType::kNumber);
    static const ElementForm shift_y = forms::single(Callback(op_shift_y), ResultType::kNumber);
    register_form(id("sprite_shift_x"), ResultType::kCommand, &shift_x);
    register_form(id("sprite_shift_y"), ResultType::kCommand, &shift_y);
    // The last argument is the edge number that op_clip reads from data1.
    static const ElementForm clips[4] = {
        forms::single(Callback(op_clip), ResultType::kNumber, 0),
        forms::single(Callback(op_clip), ResultType::kNumber, 1),
        forms::single(Callback(op_clip), ResultType::kNumber, 2),
        forms::single(Callback(op_clip), ResultType::kNumber, 3)};
    register_form(id("sprite_clip_left"), ResultType::kCommand, &clips[0]);
    register_form(id("sprite_clip_bottom"), ResultType::kCommand, &clips[1]);
    register_form(id("sprite_clip_right"), ResultType::kCommand, &clips[2]);
    register_form(id("sprite_clip_top"), ResultType::kCommand, &clips[3]);
}

}  // namespace kv
