#pragma once
// Reading what the screen shows, for the display's screen capture: on X11 the
// root window, through GDK.
#include <cstdint>
#include <span>

namespace kv {

// Fills `rgb` (width x height pixels, top row first, red, green, blue) with
// the screen's rectangle whose top-left corner is (x, y) in screen
// coordinates; the parts outside the screen stay black. False, with `rgb`
// untouched, when no screen can be read (no display, not X11, a failed read).
bool capture_screen_rect(int32_t x, int32_t y, int32_t width, int32_t height,
                         std::span<uint8_t> rgb);

}  // namespace kv
