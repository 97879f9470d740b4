#pragma once
// Where the scaled graphic area lies in the main window's client area. The
// display (graphics/graphic_area.cpp) keeps it true and is its only writer;
// the window's input reads it to turn mouse pixels into tile units and to
// place the mouse cursor regions. Graphics and window do not depend on each
// other, so the record lives here.
#include <cstdint>

namespace kv {

struct AreaLayout {
    int32_t width = 32;  // the area's own size in pixels (main map × 32)
    int32_t height = 32;
    int32_t left = 0;  // the scaled area's place in the client area
    int32_t top = 0;
    int32_t scaled_width = 32;
    int32_t scaled_height = 32;
    double zoom = 1;
    bool graphics_shown = true;  // false while window controls fill the window
};

inline AreaLayout g_area_layout;
inline AreaLayout& area_layout() {
    return g_area_layout;
}

}  // namespace kv
