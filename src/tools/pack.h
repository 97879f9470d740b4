#pragma once
#include <string>

#include "platform/result.h"

namespace kv {

// Writes a standalone executable: a copy of this kovra with the program image
// of `image_path` attached, its patch record filled in and the runtime's
// modules behind the image.
Result<void> pack_executable(const std::string& image_path, const std::string& output_path);

}  // namespace kv
