#pragma once
// User-function calls: the parameter frame that binds the arguments and
// pushes the callee's locals, the depth budget, the result, the release.
#include <cstdint>

#include "core/catalogue.h"

namespace kv {

// Compiles a call of the function that declaration `decl` (in GLOBAL when
// `global`, else a LOCAL definition) names, as result type `type`, for
// PROGRAM item `index` (whose children bind the arguments).
bool compile_call(ResultType type, int32_t index, bool global, int32_t decl);
// The call of the main function, the first definition in LOCAL.
bool compile_main_call();

}  // namespace kv
