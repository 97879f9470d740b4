#pragma once
// The compiler: turns the PROGRAM chunk's tree into the execution array once,
// before the program runs. It is forgiving: an item that is excluded, unknown
// for the expected type, refers outside its tables or lacks a required
// operand compiles to nothing and is dropped, and the code around it is
// compiled as if it were absent; a missing named parameter gets its default.
#include <array>
#include <cstdint>

#include "core/catalogue.h"
#include "core/element_form.h"

namespace kv {

// Registers every element's forms (once) and compiles the program tree that
// the loader left; sets the start item (the main function's call).
void compile_program();

// Compiles PROGRAM item `index` as `type`; false (and nothing appended) when
// the item cannot be compiled as that type.
bool compile_item(ResultType type, int32_t index);
// Compiles the children of `index` as a command list: a sequence, a single
// command, or a nothing item when no command compiles. With `bare_single`, a
// list of one command is that command alone, for a structure that tests the
// interrupt flags itself before it runs it (as the single item would).
void compile_command_list(int32_t index, bool bare_single = false);
// A branch (a command list) named by parameter `param_id` of `index`, with
// its skip over it; a missing branch is a nothing item.
void compile_branch(int32_t index, int32_t param_id, bool bare_single);
// A value parameter: the first child with that ID whose own first child
// compiles, else the default.
void compile_value_parameter(int32_t index, const ParamSpec& param);
// Appends the default of a named parameter.
void append_default(const ParamSpec& param);

// Items nested deeper than this are dropped, so no image can exhaust the stack.
constexpr int32_t kMaxCompileDepth = 1000;

// While the compiler emits a call's parameter frame: how many values of each
// type (and list descriptors) the frame has pushed so far.
struct PendingCounts {
    std::array<int32_t, kResultTypeCount> values{};
    int32_t lists = 0;
};
PendingCounts& pending_counts();

// Call items whose data1 holds a body's PROGRAM index until the fix-up.
void note_call_item(int32_t exec_index);

}  // namespace kv
