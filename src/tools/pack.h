#pragma once
#include <string>

namespace kv {

// Writes a standalone executable: a copy of this kovra with the program image
// of `image_path` attached and its patch record filled in. Returns an error
// text, empty on success.
std::string pack_executable(const std::string& image_path, const std::string& output_path);

}  // namespace kv
