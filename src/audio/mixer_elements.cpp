// The elements of the mixer controls: thin callbacks over the cursor
// (mixer_cursor.h). Every element first makes sure the device table has
// been read.
#include "audio/mixer_elements.h"

#include <string>

#include "audio/mixer_cursor.h"
#include "core/catalogue.h"
#include "core/element_form.h"
#include "core/exec.h"
#include "library/integer_operand.h"
#include "library/text.h"

namespace kv {

namespace {

// The lists, line_type(), control_type() and channel_count() do not call first_use() themselves,
// so they rely on this. For the other methods the second call finds the table filled and returns
// at once.
MixerCursor& cursor() {
    MixerCursor& c = mixer_cursor();
    c.first_use();
    return c;
}

// The copy lets the text outlive the handle, which is released on return.
std::string text_operand() {
    TextHandle t;
    run_value(t);
    return std::string(t.view());
}

double number() {
    return static_cast<double>(run_number());
}

// Types are the system's unsigned 32-bit numbers.
uint32_t type_operand() {
    // Going through 64 bits keeps types from 2147483648 up, which a signed 32-bit integer could
    // not hold.
    return static_cast<uint32_t>(integer_operand64(number()));
}

// The operand is run before the cursor is fetched, here and in the other commands, so any mixer
// element inside the operand has finished with the cursor before this selection is made.
void op_select_device() {
    const std::string name = text_operand();
    cursor().select_device_named(name);
}
void op_device_list(TextHandle& result) {
    result.set_bytes(cursor().device_list());
}
// An unknown name leaves no destination, and the source list is then empty.
void op_select_destination() {
    const std::string name = text_operand();
    cursor().select_destination_named(name);
}
void op_destination_list(TextHandle& result) {
    result.set_bytes(cursor().destination_list());
}
// An empty text goes back from a source to the destination's own line.
void op_select_source() {
    const std::string name = text_operand();
    cursor().select_source_named(name);
}
void op_source_list(TextHandle& result) {
    result.set_bytes(cursor().source_list());
}
// Can change destination and source together, but stays on the open device.
void op_select_line() {
    const uint32_t type = type_operand();
    cursor().select_line_of_type(type);
}
long double op_line_type() {
    return cursor().line_type();
}
void op_select_control() {
    const std::string name = text_operand();
    cursor().select_control_named(name);
}
void op_control_list(TextHandle& result) {
    result.set_bytes(cursor().control_list());
}
void op_select_control_type() {
    const uint32_t type = type_operand();
    cursor().select_control_of_type(type);
}
long double op_control_type() {
    return cursor().control_type();
}
void op_set_value() {
    const double x = number();
    cursor().set_value(x);
}
// Reads the device at each call, so changes made by other programs show up. Without a valid
// control or item the result is 0.
long double op_value() {
    return cursor().value();
}
void op_select_item() {
    const std::string name = text_operand();
    cursor().select_item_named(name);
}
void op_item_list(TextHandle& result) {
    result.set_bytes(cursor().item_list());
}
// The number is stored unchecked and counts from 0. It is compared with the control's channels
// only when a value is read or written; a negative or too large one then means all channels at
// once. It may therefore be set before the control is chosen.
void op_select_channel() {
    const int32_t channel = integer_operand(number());
    cursor().select_channel(channel);
}
long double op_channel_count() {
    return cursor().channel_count();
}

constexpr ResultType kN = ResultType::kNumber, kT = ResultType::kText,
                     kC = ResultType::kCommand;

}  // namespace

// The forms are static because their addresses are handed to register_form() and must stay valid
// after this function returns.
void register_mixer_elements() {
    using forms::leaf, forms::single;
    auto text = [](void (*fn)(TextHandle&)) { return Callback::of(fn); };
    // single() takes the type of the one operand the callback runs, so kT goes with text_operand()
    // and kN with number() or type_operand(). leaf() is for callbacks that run no operand.
    static const ElementForm select_device = single(Callback(op_select_device), kT);
    static const ElementForm device_list = leaf(text(op_device_list));
    static const ElementForm select_destination = single(Callback(op_select_destination), kT);
    static const ElementForm destination_list = leaf(text(op_destination_list));
    static const ElementForm select_source = single(Callback(op_select_source), kT);
    static const ElementForm source_list = leaf(text(op_source_list));
    static const ElementForm select_line = single(Callback(op_select_line), kN);
    static const ElementForm line_type = leaf(Callback(op_line_type));
    static const ElementForm select_control = single(Callback(op_select_control), kT);
    static const ElementForm control_list = leaf(text(op_control_list));
    static const ElementForm select_control_type = single(Callback(op_select_control_type), kN);
    static const ElementForm control_type = leaf(Callback(op_control_type));
    static const ElementForm set_value = single(Callback(op_set_value), kN);
    static const ElementForm value = leaf(Callback(op_value));
    static const ElementForm select_item = single(Callback(op_select_item), kT);
    static const ElementForm item_list = leaf(text(op_item_list));
    static const ElementForm select_channel = single(Callback(op_select_channel), kN);
    static const ElementForm channel_count = leaf(Callback(op_channel_count));

    // Each name is registered twice, and the result type tells the two apart: as a command it
    // selects or sets, as a text or number it reads.
    register_form(id("mixer_device"), kC, &select_device);
    register_form(id("mixer_device"), kT, &device_list);
    register_form(id("mixer_dest"), kC, &select_destination);
    register_form(id("mixer_dest"), kT, &destination_list);
    register_form(id("mixer_source"), kC, &select_source);
    register_form(id("mixer_source"), kT, &source_list);
    register_form(id("mixer_line"), kC, &select_line);
    register_form(id("mixer_line"), kN, &line_type);
    register_form(id("mixer_control"), kC, &select_control);
    register_form(id("mixer_control"), kT, &control_list);
    register_form(id("mixer_control_type"), kC, &select_control_type);
    register_form(id("mixer_control_type"), kN, &control_type);
    register_form(id("mixer_value"), kC, &set_value);
    register_form(id("mixer_value"), kN, &value);
    register_form(id("mixer_item"), kC, &select_item);
    register_form(id("mixer_item"), kT, &item_list);
    register_form(id("mixer_channel"), kC, &select_channel);
    register_form(id("mixer_channel"), kN, &channel_count);
}

// Uses mixer_cursor() and not cursor(), so that shutting down does not read the device table and
// open a device merely to close it.
void stop_mixer() {
    mixer_cursor().close();
}

}  // namespace kv
