#pragma once
// What the main window (src/window) and the display (src/graphics) tell
// each other; neither depends on the other, so they meet here.
//
// The display keeps the area layout true: where the scaled graphic area lies
// in the window's client area. The window's input turns mouse pixels into
// tile units with it, and places the mouse cursor regions by it.
#include <cstdint>

#include "platform/window.h"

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

struct WindowLink {
    // Pictures: runs the picture operand at the execution pointer and gives
    // the cursor made from it (null: the default arrow).
    CursorRef (*picture_cursor)() = nullptr;
    // The console: console mode went on; the window gives the console its
    // title, the caption.
    void (*console_mode_on)() = nullptr;
    // The display: the graphic area took a new size in full screen; the
    // window chooses the display mode again.
    void (*area_resized_in_full_screen)(int32_t width, int32_t height) = nullptr;
};

inline WindowLink g_window_link;
// Console mode (set by the console): waits for keys do not wait.
inline bool g_console_mode = false;
inline WindowLink& window_link() {
    return g_window_link;
}

}  // namespace kv
