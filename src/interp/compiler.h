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
// command, or a nothing item when no command compiles.
void compile_command_list(int32_t index);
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
