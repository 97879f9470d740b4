#pragma once
// The elements that the interpreter owns (structures, literals, constants,
// calls), and the registration of every subsystem's elements.
#include <cstdint>

#include "core/catalogue.h"
#include "core/element_form.h"
#include "core/exec.h"

namespace kv {

// Registers every element's compile forms in the catalogue, fills the tick
// steps and the services, once: the subsystem table's registration
// (interp/subsystem_table.cpp).
void register_elements();
// The interpreter's own elements: structures, literals, constants, the
// identity comparisons of media values and `color`.
void register_program_elements();
// The identity comparisons of media values (equ_picture ... equ_music).
void register_media_comparisons();
void register_colour_constant();  // `color`, a colour taken from a tile
// Gives elements that stand for a variable (a sprite's properties) the
// compiler's services (core/variable_element.h).
void link_variable_elements();

// Appends the default value of a parameter of the given type.
void append_empty_value(const ParamSpec& param);

// `list_index` and `list_auto` of a list: the number read, and the command
// that sets it (with a number operand). Local lists find their descriptor
// from the list table's end.
Callback list_element_read(bool index, bool local);
// `real`: the operand's head item was planted in its real form.
Callback list_element_write(bool index, bool local, bool real = false);

}  // namespace kv
