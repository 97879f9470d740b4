/*
 * Holds the single process-wide state record, built on the first call, and supplies two start-up
 * steps: deriving the random seed and setting the floating-point mode.
 */
#include "process/process_state.h"

#if defined(__x86_64__) || defined(__i386__)
#include <fpu_control.h>
#endif
#include <cfenv>

namespace kv {

ProcessState& process() {
    static ProcessState state;
    return state;
}

uint32_t random_seed_from(const LocalTime& t) {
    // One minute, 2 seconds and 3 ms give 2567 + 274 + 3 = 2844.
    uint32_t seed = static_cast<uint32_t>(t.minute) * 2567u +
                    static_cast<uint32_t>(t.second) * 137u + static_cast<uint32_t>(t.millisecond);
    return seed * 486875u - static_cast<uint32_t>(t.day) * 1331825386u;
}

void set_up_floating_point() {
#if defined(__x86_64__) || defined(__i386__)
    fpu_control_t cw = _FPU_EXTENDED | _FPU_RC_NEAREST | _FPU_MASK_IM | _FPU_MASK_DM |
                       _FPU_MASK_ZM | _FPU_MASK_OM | _FPU_MASK_UM | _FPU_MASK_PM;
    _FPU_SETCW(cw);
#endif
    // The control word above governs only the x87 unit; this covers SSE arithmetic too.
    std::fesetround(FE_TONEAREST);
    std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace kv
