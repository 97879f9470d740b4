/*
 * Keeps the picture of a window in memory, one byte per pixel, row after row. A size change clears
 * it, present() copies blocks into it and fill_outside() paints around a rectangle. Both index
 * frame_ by width_, so frame_ must hold width_ times height_ bytes at all times.
 */
#include "platform/headless/headless_display.h"

#include <algorithm>
#include <cstring>

namespace kv {

void HeadlessDisplay::fit_client_area(int32_t width, int32_t height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    // The same size again keeps the pixels, but the listener is told either way.
    if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        frame_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    }
    // A window that changes size reports it at once, as a desktop window does.
    if (listener_) listener_->client_resized(width_, height_, WindowSizeState::normal);
}

void HeadlessDisplay::present(const FrameBlock& block) {
    // Only the part inside the client area is kept.
    const int32_t left = std::max(block.x, 0);
    const int32_t top = std::max(block.y, 0);
    const int32_t right = std::min(block.x + block.width, width_);
    const int32_t bottom = std::min(block.y + block.height, height_);
    if (left >= right || top >= bottom || !block.top_row) return;
    for (int32_t y = top; y < bottom; ++y) {
        // With block.x = -3, left is 0 and the copy starts 3 bytes into the block's row.
        const uint8_t* row = block.top_row + (y - block.y) * block.stride + (left - block.x);
        std::memcpy(&frame_[static_cast<size_t>(y) * width_ + left], row,
                    static_cast<size_t>(right - left));
    }
    presented_pixels_ += static_cast<uint64_t>(right - left) * static_cast<uint64_t>(bottom - top);
}

// Pixels inside the rectangle stay as they are, and presented_pixels_ does not count this.
void HeadlessDisplay::fill_outside(int32_t x, int32_t y, int32_t width, int32_t height,
                                   uint8_t index) {
    for (int32_t row = 0; row < height_; ++row)
        for (int32_t col = 0; col < width_; ++col)
            if (col < x || col >= x + width || row < y || row >= y + height)
                frame_[static_cast<size_t>(row) * width_ + col] = index;
}

}  // namespace kv
