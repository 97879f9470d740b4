#pragma once
// The kovra command line.
#include <cstdint>
#include <span>

namespace kv {

// `sample` is the built-in sample program image.
int kovra_main(int argc, char** argv, std::span<const uint8_t> sample);

}  // namespace kv
