#pragma once
// User-function calls: the parameter frame that binds the arguments and
// pushes the callee's locals, the depth budget, the result, the release.
#include <cstdint>
#include <vector>

#include "core/catalogue.h"
#include "core/exec.h"

namespace kv {

// Compiles a call of the function that declaration `decl` (in GLOBAL when
// `global`, else a LOCAL definition) names, as result type `type`, for
// PROGRAM item `index` (whose children bind the arguments).
bool compile_call(ResultType type, int32_t index, bool global, int32_t decl);
// The call of the main function, the first definition in LOCAL.
bool compile_main_call();
// The real form (core/exec.h) of a call item's callback, or null.
RealFn call_real_form(NumberFn call);

// The number table's room for frames, made once after compiling: enough for
// the deepest chain of frames that the call-depth budget allows, so that
// calls whose frame holds numbers only push it without a check of the room
// left. A program whose frames are too large for that (a recursive function
// with a big local list of numbers) keeps the check, made once per call.
void reserve_number_frames(const std::vector<int32_t>& call_items);
// At most this many numbers are reserved (8 bytes each; the pages cost
// nothing until a frame touches them).
constexpr int64_t kMostReservedNumbers = int64_t{1} << 23;

}  // namespace kv
