/*
 * Keeps the window's state in plain members instead of drawing: calls store size, caption and
 * mode, and observe updates lock and pointer state from messages. The queries answer from that
 * state, so a message has to be observed before they can reflect it. Sizes set for the client area
 * pass through one clamp.
 */
#include "platform/headless/headless_window.h"

#include <algorithm>

#include "platform/display_modes.h"

namespace kv {

namespace {

// Brings each side into 1 ... 8192, so 0x10000 becomes 1x8192.
PixelSize limited(PixelSize size, PixelSize screen) {
    return {std::clamp(size.width, 1, screen.width), std::clamp(size.height, 1, screen.height)};
}

}  // namespace

bool HeadlessWindow::create(PixelSize client, std::string_view caption, bool status_bar) {
    (void)status_bar;
    client_ = limited(client, kScreen);
    caption_ = caption;
    return true;
}

void HeadlessWindow::resize_client(PixelSize client) {
    client_ = limited(client, kScreen);
}

std::vector<PixelSize> HeadlessWindow::display_modes() {
    return display_modes_within(kScreen);
}

// client_ stays untouched, so leaving full screen brings back the earlier client size.
bool HeadlessWindow::set_full_screen(bool on, PixelSize mode) {
    full_screen_ = on;
    mode_ = mode;
    return true;
}

bool HeadlessWindow::pointer_position(int32_t& x, int32_t& y) {
    if (!pointer_known_) return false;
    x = pointer_x_;
    y = pointer_y_;
    return true;
}

void HeadlessWindow::observe(const Message& message) {
    if (const auto* key = std::get_if<KeyMessage>(&message)) {
        // Releases are dropped, else one press and release would toggle twice.
        if (!key->down) return;
        switch (key->key) {
            case Key::num_lock:
                locks_[0] = !locks_[0];
                break;
            case Key::caps_lock:
                locks_[1] = !locks_[1];
                break;
            case Key::scroll_lock:
                locks_[2] = !locks_[2];
                break;
            case Key::insert:
                locks_[3] = !locks_[3];
                break;
            default:
                break;
        }
    } else if (const auto* mouse = std::get_if<MouseMessage>(&message)) {
        pointer_known_ = true;
        pointer_x_ = mouse->x;
        pointer_y_ = mouse->y;
    }
}

}  // namespace kv
