/*
 * Steps the shared seed in place; a double holds each result exactly.
 */
#include "library/random.h"

#include "process/process_state.h"

namespace kv {

double draw_random() {
    uint32_t& seed = process().random_seed;
    seed = next_random_seed(seed);
    return static_cast<double>(seed) * 0x1p-32;
}

}  // namespace kv
