#pragma once
#include <string>

#include <vector>

#include "platform/result.h"
#include "tools/pack_modules.h"

namespace kv {

// Writes a standalone executable: a copy of this kovra with the program image
// of `image_path` attached, its patch record filled in and behind the image
// the runtime's modules that the program can use (pack_modules.h), which it
// returns.
Result<std::vector<ChosenModule>> pack_executable(const std::string& image_path,
                                                  const std::string& output_path);

}  // namespace kv
