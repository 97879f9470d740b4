#include "platform/headless/headless_window.h"

#include <algorithm>
#include <cstring>

#include "platform/display_modes.h"

namespace kv {

namespace {

// Large enough that no graphic area is cut: the display modes lie within it.
constexpr PixelSize kScreen{8192, 8192};

}  // namespace

Result<void> HeadlessWindow::create(PixelSize client, std::string_view caption, bool status_bar) {
    (void)status_bar;  // no frame: the client area is the graphic area alone
    if (!refusal_.empty()) return failure(refusal_);
    caption_ = caption;
    resize_client(client);
    return {};
}

void HeadlessWindow::resize_client(PixelSize client) {
    const int32_t width = std::max(client.width, 0);
    const int32_t height = std::max(client.height, 0);
    if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        frame_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    }
    // A window that changes size reports it at once, as a desktop window does.
    if (listener_) listener_->client_resized(width_, height_, WindowSizeState::normal);
}

std::vector<PixelSize> HeadlessWindow::display_modes() {
    return display_modes_within(kScreen);
}

bool HeadlessWindow::set_full_screen(bool on, PixelSize) {
    full_screen_ = on;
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

void HeadlessWindow::present(const FrameBlock& block) {
    // Only the part inside the client area is kept.
    const int32_t left = std::max(block.x, 0);
    const int32_t top = std::max(block.y, 0);
    const int32_t right = std::min(block.x + block.width, width_);
    const int32_t bottom = std::min(block.y + block.height, height_);
    if (left >= right || top >= bottom || !block.top_row) return;
    for (int32_t y = top; y < bottom; ++y) {
        const uint8_t* row = block.top_row + (y - block.y) * block.stride + (left - block.x);
        std::memcpy(&frame_[static_cast<size_t>(y) * width_ + left], row,
                    static_cast<size_t>(right - left));
    }
    presented_pixels_ += static_cast<uint64_t>(right - left) * static_cast<uint64_t>(bottom - top);
}

void HeadlessWindow::fill_outside(int32_t x, int32_t y, int32_t width, int32_t height,
                                  uint8_t index) {
    // Row by row: the rectangle's part of a row is the one span left alone
    // (start-up fills around an area that covers the whole frame).
    const int64_t left = std::clamp<int64_t>(x, 0, width_);
    const int64_t right = std::clamp<int64_t>(int64_t{x} + std::max(width, 0), left, width_);
    for (int32_t row = 0; row < height_; ++row) {
        uint8_t* line = frame_.data() + static_cast<size_t>(row) * width_;
        if (row < y || int64_t{row} >= int64_t{y} + height || left == right) {
            std::memset(line, index, static_cast<size_t>(width_));
            continue;
        }
        std::memset(line, index, static_cast<size_t>(left));
        std::memset(line + right, index, static_cast<size_t>(width_ - right));
    }
}

}  // namespace kv
