#pragma once
// Screenshots of the graphic area, for tests and for checking programs: the
// composed area as an RGB PNG of the palette colours, unscaled, one pixel per
// area pixel, whatever the window's zoom. Dirty tiles are composed first, so
// a screenshot shows what the next redraw would show.
#include <cstdint>
#include <string>

namespace kv {

struct ScreenshotOptions {
    std::string at_end;     // a file written when the program ends ("" = none)
    std::string directory;  // "" = no screenshots while the program runs
    uint32_t every = 1;     // ... else one every so many ticks, named TICK.png
};

void set_screenshot_options(const ScreenshotOptions& options);

// One timer tick: the screenshot of this tick when one is due. A screenshot
// that cannot be written is one line on stderr, and the run goes on.
void screenshot_tick();
// The end of the program: the screenshot asked for then.
void final_screenshot();

}  // namespace kv
