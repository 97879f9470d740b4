#pragma once
// The generator of `rand`: a linear congruential sequence over one unsigned
// 32-bit seed. Start-up seeds it once from the local time (the process state's
// random_seed); every draw advances it, and nothing in the language reseeds it.
#include <cstdint>

namespace kv {

// The seed that follows `seed` (modulo 2^32).
constexpr uint32_t next_random_seed(uint32_t seed) {
    return seed * 214013u + 2531011u;
}

// Advances the process's seed and returns the new seed times 2^-32: a value
// in [0, 1).
double draw_random();

}  // namespace kv
