/*
 * Ends the run when a picture's sides exceed the pixel budget: the message is formatted into a
 * fixed buffer, which cuts an overlong one, and reported before the exit.
 */
#include "graphics/pixel_budget.h"

#include <cinttypes>
#include <cstdio>

#include "platform/problem_report.h"
#include "process/exit.h"

namespace kv {

void require_pixel_budget(int64_t width, int64_t height, const char* what) {
    if (within_pixel_budget(width, height)) return;
    char line[256];
    std::snprintf(line, sizeof line,
                  "kovra: %s of %" PRId64 " x %" PRId64
                  " pixels is more than the %" PRId64 " pixels (8192 x 8192) a picture may have",
                  what, width, height, kMostPicturePixels);
    report_problem(line);
    exit_out_of_memory();
}

}  // namespace kv
