/*
 * Saves the composed graphic area as PNG files, on chosen ticks and at the program's end. Both
 * occasions go through write_screenshot, and failures are reported on stderr without stopping the
 * program. The settings and the tick count are shared by the functions, and setting new options
 * starts the count again.
 */
#include "graphics/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "graphics/graphic_area.h"
#include "graphics/png_file.h"

namespace kv {

namespace {

ScreenshotOptions settings;
uint64_t ticks = 0;

void report(const std::string& path, const std::string& error) {
    std::fprintf(stderr, "kovra: screenshot %s: %s\n", path.c_str(), error.c_str());
}

}  // namespace

void set_screenshot_options(const ScreenshotOptions& options) {
    settings = options;
    // screenshot_tick divides by this.
    if (settings.every == 0) settings.every = 1;
    ticks = 0;
}

bool write_screenshot(const std::string& path, std::string& error) {
    compose();
    GraphicArea& a = graphic_area();
    if (a.width <= 0 || a.height <= 0) {
        error = "the graphic area has no pixels";
        return false;
    }
    PaletteFrameView frame{static_cast<uint32_t>(a.width),
                           static_cast<uint32_t>(a.height),
                           {a.composition.data(), static_cast<size_t>(a.width) * a.height},
                           0,
                           true};
    PngPaletteOptions colours;
    colours.true_colour = true;
    Result<std::string> png = write_palette_png(frame, colours);
    if (!png) {
        error = png.error();
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(png->data(), static_cast<std::streamsize>(png->size()));
    // Closing flushes the last bytes, so the test below also catches a late write error.
    out.close();
    if (!out) {
        error = std::strerror(errno ? errno : EIO);
        return false;
    }
    return true;
}

void screenshot_tick() {
    ++ticks;
    if (settings.directory.empty() || ticks % settings.every != 0) return;
    char name[32];
    // Tick 50 gives /000050.png; even a 20-digit count fits the 32 bytes.
    std::snprintf(name, sizeof name, "/%06llu.png", static_cast<unsigned long long>(ticks));
    const std::string path = settings.directory + name;
    std::string error;
    if (!write_screenshot(path, error)) report(path, error);
}

void final_screenshot() {
    if (settings.at_end.empty()) return;
    std::string error;
    if (!write_screenshot(settings.at_end, error)) report(settings.at_end, error);
}

}  // namespace kv
