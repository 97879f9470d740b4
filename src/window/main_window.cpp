/*
 * Holds the main window's texts, area size and full-screen state and brings them to the host's
 * window. Text requests are just noted; a later refresh compares them with what is shown and
 * passes on real changes. Full screen switches at once but leaves the status bar to that refresh,
 * through a shared flag. The stored area size decides both the display mode and the window's size
 * on the way back, so it has to be current first.
 */
#include "window/main_window.h"

#include <utility>

#include "core/exec.h"
#include "core/area_layout.h"
#include "core/services.h"
#include "platform/host.h"
#include "process/code_page.h"
#include "process/language.h"

namespace kv {

namespace {

// `changed` says that a request came in, not that the text differs; take_change compares it with
// `shown`, so asking for the same text again costs no host call.
struct ShownText {
    std::string requested;
    bool changed = false;
    std::string shown;
};

ShownText caption_text, status_text;
bool is_full_screen = false;
bool status_refresh = false;  // the status bar is shown or hidden anew
PixelSize area_size{32, 32};

std::string utf8(std::string_view bytes) {
    return to_utf8(std::string(bytes), current_language().code_page);
}

// The requested text is cut at its first CR; it is set only when it differs
// from what is shown.
bool take_change(ShownText& t) {
    if (!t.changed) return false;
    t.changed = false;
    // The cut alters the request itself: after "ab\rcd" the program reads back "ab".
    if (size_t cr = t.requested.find('\r'); cr != std::string::npos) t.requested.resize(cr);
    if (t.requested == t.shown) return false;
    t.shown = t.requested;
    return true;
}

// A zoom of 0 or less counts as 1. The conversion drops fractions: 33 pixels at zoom 1.5 give 49.
PixelSize area_in_window(PixelSize area) {
    const double zoom = area_layout().zoom > 0 ? area_layout().zoom : 1;
    return {static_cast<int32_t>(area.width * zoom), static_cast<int32_t>(area.height * zoom)};
}

}  // namespace

// The caption is stored as shown, not as requested, so a later request for the same text changes
// nothing.
Result<void> create_main_window(PixelSize area, std::string_view caption) {
    area_size = area;
    caption_text.shown = std::string(caption);
    return host().window.create(area_in_window(area), utf8(caption), false);
}

const std::string& shown_caption() {
    return caption_text.shown;
}
const std::string& requested_caption() {
    return caption_text.requested;
}
const std::string& requested_status() {
    return status_text.requested;
}
void request_caption(std::string_view text) {
    caption_text.requested = text;
    caption_text.changed = true;
}
void request_status(std::string_view text) {
    status_text.requested = text;
    status_text.changed = true;
}


void refresh_window_texts() {
    Window& window = host().window;
    if (take_change(caption_text)) {
        window.set_caption(utf8(caption_text.shown));
        services().caption_shown();  // in console mode the console's title follows
    }
    // The status bar is hidden in full screen and while its text is empty.
    if (take_change(status_text) || std::exchange(status_refresh, false))
        window.set_status(is_full_screen ? std::string() : utf8(status_text.shown));
}

bool full_screen() {
    return is_full_screen;
}

// `modes` must not be empty, since back() needs an element; the callers here check. For an area of
// 700 x 500, the list 640 x 480, 800 x 600, 1024 x 768 gives 800 x 600.
PixelSize choose_display_mode(const std::vector<PixelSize>& modes, PixelSize area) {
    for (PixelSize m : modes)
        if (m.width >= area.width && m.height >= area.height) return m;
    return modes.back();
}

void set_full_screen(bool on) {
    if (on == is_full_screen) return;
    Window& window = host().window;
    if (on) {
        if (!area_layout().graphics_shown || !window.active()) return;
        std::vector<PixelSize> modes = window.display_modes();
        if (modes.empty()) return;
        // The state changes after the host has agreed; a refusal leaves the flag and the status
        // bar untouched.
        if (!window.set_full_screen(true, choose_display_mode(modes, area_size))) return;
        is_full_screen = true;
    } else {
        window.set_full_screen(false, {});
        is_full_screen = false;
        window.resize_client(area_in_window(area_size));
    }
    // The status bar follows at the next redraw.
    status_refresh = true;
}

// With no mode, or when the host refuses the new one, full screen is left and the window returns
// at the area's size.
void rechoose_display_mode() {
    if (!is_full_screen) return;
    Window& window = host().window;
    std::vector<PixelSize> modes = window.display_modes();
    if (modes.empty() || !window.set_full_screen(true, choose_display_mode(modes, area_size)))
        set_full_screen(false);
}

void close_main_window_box() {
    host().messages.post_quit();
}

void reset_main_window() {
    caption_text = ShownText();
    status_text = ShownText();
    is_full_screen = false;
    status_refresh = false;
}

void main_area_resized(int32_t width, int32_t height) {
    // Stored before the mode is chosen, which reads it; outside full screen nothing more happens.
    area_size = {width, height};
    rechoose_display_mode();
}

}  // namespace kv
