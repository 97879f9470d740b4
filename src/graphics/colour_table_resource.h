#pragma once
// The packed colour lookup table that the build made. Its bytes live in the
// object library kv_colour_table_resource: a program that uses this header
// links that library (the kovra executable does; tests and benchmarks may).
#include <cstddef>
#include <cstdint>
#include <span>

#include "graphics/palette.h"
#include "process/resources.h"

extern const unsigned char kovra_colour_table[];
extern const std::size_t kovra_colour_table_size;

namespace kv {

inline std::span<const uint8_t> built_colour_table() {
    return {kovra_colour_table, kovra_colour_table_size};
}

// Makes the built table the program's colour-table resource, as the kovra
// executable does before start-up.
inline Result<void> register_colour_table_resource() {
    return register_resource(kColourTableResourceType, kColourTableResourceNumber,
                             built_colour_table());
}

}  // namespace kv
