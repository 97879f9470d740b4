#pragma once
// The headless display: a window without a frame whose client area is the
// graphic area at scale 1. It keeps the last frame presented (palette
// indexes, top row first), so tests and tools can look at what the window
// would show. The screen cannot be read; icons and cursors are kept as the
// pixels they were made from.
#include <cstdint>
#include <vector>

#include "platform/display.h"

namespace kv {

class HeadlessTileObject final : public TileObject {
  public:
    HeadlessTileObject(const TileRgba& pixels, int32_t hot_x, int32_t hot_y)
        : pixels(pixels), hot_x(hot_x), hot_y(hot_y) {}
    TileRgba pixels;
    int32_t hot_x, hot_y;
};

class HeadlessDisplay final : public Display {
  public:
    void set_listener(DisplayListener* listener) override { listener_ = listener; }
    void set_palette(const DisplayPalette& colours) override { palette_ = colours; }
    void show_window(bool shown) override { shown_ = shown; }
    void fit_client_area(int32_t width, int32_t height) override;
    void client_size(int32_t& width, int32_t& height) override {
        width = width_;
        height = height_;
    }
    bool full_screen() override { return false; }
    void present(const FrameBlock& block) override;
    void fill_outside(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t index) override;
    bool capture_screen(int32_t, int32_t, int32_t, int32_t, std::span<uint8_t>) override {
        return false;
    }
    std::unique_ptr<TileObject> make_icon(const TileRgba& pixels) override {
        return std::make_unique<HeadlessTileObject>(pixels, 0, 0);
    }
    std::unique_ptr<TileObject> make_cursor(const TileRgba& pixels, int32_t hot_x,
                                            int32_t hot_y) override {
        return std::make_unique<HeadlessTileObject>(pixels, hot_x, hot_y);
    }
    void set_window_icon(const TileObject* icon) override { icon_ = icon; }
    void set_cursor(const TileObject* cursor) override { cursor_ = cursor; }

    // The last frame: width() x height() palette indexes, top row first.
    const std::vector<uint8_t>& frame() const { return frame_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    bool shown() const { return shown_; }
    const DisplayPalette& palette() const { return palette_; }
    const TileObject* window_icon() const { return icon_; }
    const TileObject* cursor() const { return cursor_; }
    // Blocks presented since the start (a measure of how much was copied).
    uint64_t presented_pixels() const { return presented_pixels_; }

  private:
    DisplayListener* listener_ = nullptr;
    DisplayPalette palette_{};
    bool shown_ = false;
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint8_t> frame_;
    const TileObject* icon_ = nullptr;
    const TileObject* cursor_ = nullptr;
    uint64_t presented_pixels_ = 0;
};

}  // namespace kv
