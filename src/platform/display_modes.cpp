/*
 * Filters a fixed, sorted table down to the sizes that fit the screen in both directions, then
 * adds the screen's own size if the table lacks it.
 */
#include "platform/display_modes.h"

namespace kv {

std::vector<PixelSize> display_modes_within(PixelSize screen) {
    static constexpr PixelSize kModes[] = {
        {320, 200},   {320, 240},   {640, 400},   {640, 480},   {800, 600},
        {1024, 768},  {1152, 864},  {1280, 720},  {1280, 960},  {1280, 1024},
        {1366, 768},  {1440, 900},  {1600, 900},  {1600, 1200}, {1680, 1050},
        {1920, 1080}, {1920, 1200}, {2560, 1440}, {3840, 2160},
    };
    std::vector<PixelSize> modes;
    for (PixelSize m : kModes)
        if (m.width <= screen.width && m.height <= screen.height) modes.push_back(m);
    // The screen's own size is always a mode.
    bool listed = false;
    for (PixelSize m : modes)
        listed |= m == screen;
    // A screen with a side outside 128 to 8192 is not added, so 100 x 100 gives an empty list.
    if (!listed && screen.width >= 128 && screen.height >= 128 && screen.width <= 8192 &&
        screen.height <= 8192) {
        // Inserting by width, then height, keeps the list sorted: 1600 x 1000 goes in right after
        // 1600 x 900.
        auto at = modes.begin();
        while (at != modes.end() && (at->width < screen.width ||
                                     (at->width == screen.width && at->height < screen.height)))
            ++at;
        modes.insert(at, screen);
    }
    return modes;
}

}  // namespace kv
