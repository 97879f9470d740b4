#include "graphics/screenshot.h"

#include <cstdio>

#include "graphics/graphic_area.h"
#include "graphics/png_file.h"
#include "platform/problem_report.h"
#include "platform/result.h"
#include "platform/runner_files.h"

namespace kv {

namespace {

ScreenshotOptions settings;
uint64_t ticks = 0;

// Writes the area to `path`.
Result<void> write_screenshot(const std::string& path) {
    compose();
    GraphicArea& a = graphic_area();
    if (a.width <= 0 || a.height <= 0) return failure("the graphic area has no pixels");
    PaletteFrameView frame{static_cast<uint32_t>(a.width),
                           static_cast<uint32_t>(a.height),
                           {a.composition_data(), static_cast<size_t>(a.width) * a.height},
                           0,
                           true};
    PngPaletteOptions colours;
    colours.true_colour = true;
    Result<std::string> png = write_palette_png(frame, colours);
    if (!png) return png.failure();
    // A regular file or a new one: a FIFO in its place would hold the run.
    return write_runner_file(path, *png);
}

// A screenshot that cannot be written does not stop the run: one line says so.
void write_or_report(const std::string& path) {
    if (Result<void> written = write_screenshot(path); !written)
        report_problem("kovra: screenshot " + path + ": " + written.error());
}

}  // namespace

void set_screenshot_options(const ScreenshotOptions& options) {
    settings = options;
    // screenshot_tick divides by this.
    if (settings.every == 0) settings.every = 1;
    ticks = 0;
}

void screenshot_tick() {
    ++ticks;
    if (settings.directory.empty() || ticks % settings.every != 0) return;
    char name[32];
    std::snprintf(name, sizeof name, "/%06llu.png", static_cast<unsigned long long>(ticks));
    write_or_report(settings.directory + name);
}

void final_screenshot() {
    if (settings.at_end.empty()) return;
    write_or_report(settings.at_end);
}

}  // namespace kv
