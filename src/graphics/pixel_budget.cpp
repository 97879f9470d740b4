#include "graphics/pixel_budget.h"

#include <cinttypes>
#include <cstdio>

#include "process/exit.h"

namespace kv {

void require_pixel_budget(int64_t width, int64_t height, const char* what) {
    if (within_pixel_budget(width, height)) return;
    std::fprintf(stderr,
                 "kovra: %s of %" PRId64 " x %" PRId64
                 " pixels is more than the %" PRId64 " pixels (8192 x 8192) a picture may have\n",
                 what, width, height, kMostPicturePixels);
    exit_out_of_memory();
}

}  // namespace kv
