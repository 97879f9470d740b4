#pragma once
// The main window as the program sees it: the caption and status texts it
// requested, creation at the graphic area's size, full screen and the close
// box. The host's window part does the showing; texts here are bytes of the
// current code page, converted to UTF-8 only on their way to the host.
#include <string>
#include <string_view>

#include "platform/window.h"

namespace kv {

// Creates the main window, hidden, for an area of `area` pixels with
// `caption` (code-page bytes); the failure says why none can be made.
Result<void> create_main_window(PixelSize area, std::string_view caption);

// The caption as the window shows it (code-page bytes).
const std::string& shown_caption();
// The requested texts (empty until the program sets them; cut at the first
// CR once a redraw applied them).
const std::string& requested_caption();
const std::string& requested_status();
void request_caption(std::string_view text);
void request_status(std::string_view text);
// The redraw's duty: applies the changed texts.
void refresh_window_texts();

bool full_screen();
// Switches full screen on or off; nothing happens when it is already so, or
// when it cannot be done (no mode, controls shown, window not active).
void set_full_screen(bool on);
// After the area's size changed in full screen, the mode is chosen again.
void rechoose_display_mode();
// The area's size changed (the display fits the window to it): in full
// screen the mode is chosen again.
void main_area_resized(int32_t width, int32_t height);
// The mode for an area: the first of `modes` that holds it, else the last.
PixelSize choose_display_mode(const std::vector<PixelSize>& modes, PixelSize area);

// The close box of the main window: the program ends.
void close_main_window_box();

// Back to the state before creation (tests).
void reset_main_window();

}  // namespace kv
