#pragma once
// Screenshots that pages of the docs show: a run's screenshot must have the
// pixels of the picture the page shows. With KOVRA_WRITE_SCREENSHOTS=1 in the
// environment the run's screenshot is written there instead (after changing
// a program on purpose), so the pictures in the docs are always made by
// running their programs, never by hand.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "graphics/png_file.h"
#include "support/run_process.h"

namespace kv::test {

inline bool writing_screenshots() {
    const char* v = std::getenv("KOVRA_WRITE_SCREENSHOTS");
    return v && std::string(v) == "1";
}

// "" when `actual` shows what `expected` shows (or was just written there);
// otherwise what differs.
inline std::string check_screenshot(const std::string& expected, const std::string& actual) {
    if (writing_screenshots()) {
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(expected).parent_path(), error);
        std::filesystem::copy_file(actual, expected,
                                   std::filesystem::copy_options::overwrite_existing, error);
        return error ? "cannot write " + expected + ": " + error.message() : "";
    }
    if (!std::filesystem::exists(expected))
        return expected + " is missing (make it with KOVRA_WRITE_SCREENSHOTS=1)";
    const Result<IndexedImage> want = import_png(read_file(expected));
    const Result<IndexedImage> got = import_png(read_file(actual));
    if (!want) return expected + ": " + want.error();
    if (!got) return "the screenshot " + actual + ": " + got.error();
    if (want->width != got->width || want->height != got->height)
        return "the screenshot is " + std::to_string(got->width) + " x " +
               std::to_string(got->height) + ", " + expected + " " +
               std::to_string(want->width) + " x " + std::to_string(want->height);
    for (size_t i = 0; i < want->pixels.size(); ++i)
        if (want->pixels[i] != got->pixels[i])
            return "pixel " + std::to_string(i % want->width) + "," +
                   std::to_string(want->height - 1 - i / want->width) +
                   " (from the top left) differs from " + expected +
                   " (see " + actual + "; KOVRA_WRITE_SCREENSHOTS=1 writes it there)";
    return "";
}

}  // namespace kv::test
