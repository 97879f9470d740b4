#pragma once
// The headless main window: no pixels on any screen, but the state a program
// can observe. Its client area is the graphic area at scale 1 (no frame, no
// zoom, in full screen too: it never fills a screen), so scripted mouse
// positions are area pixels. It keeps the last frame presented (palette
// indexes, top row first), so tests and tools can look at what the window
// would show. Lock states toggle when a lock key goes down, as a keyboard's
// do; the pointer is where the last scripted mouse event put it. The screen
// cannot be read; icons and cursors are kept as the pixels they were made
// from.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "platform/window.h"

namespace kv {

class HeadlessTileObject final : public TileObject {
  public:
    HeadlessTileObject(const TileRgba& pixels, int32_t hot_x, int32_t hot_y)
        : pixels(pixels), hot_x(hot_x), hot_y(hot_y) {}
    TileRgba pixels;
    int32_t hot_x, hot_y;
};

class HeadlessWindow final : public Window {
  public:
    // A non-empty `refusal` is a window that cannot be made: create fails
    // with it (a run whose window module could not be loaded).
    explicit HeadlessWindow(std::string refusal = {}) : refusal_(std::move(refusal)) {}

    Result<void> create(PixelSize client, std::string_view caption, bool status_bar) override;
    void set_shown(bool shown) override { shown_ = shown; }
    void set_caption(std::string_view text) override { caption_ = text; }
    void set_status(std::string_view text) override { status_ = text; }
    void resize_client(PixelSize client) override;
    PixelSize client_size() override { return {width_, height_}; }

    std::vector<PixelSize> display_modes() override;
    bool set_full_screen(bool on, PixelSize mode) override;
    bool fills_screen() override { return false; }
    bool active() override { return true; }

    bool lock_state(LockKey key) override { return locks_[static_cast<size_t>(key)]; }
    void set_lock_state(LockKey key, bool on) override { locks_[static_cast<size_t>(key)] = on; }

    bool pointer_position(int32_t& x, int32_t& y) override;
    void close() override { shown_ = false; }

    void set_listener(DisplayListener* listener) override { listener_ = listener; }
    void set_palette(const DisplayPalette& colours) override { palette_ = colours; }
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

    // What the queue delivers passes here first, as it would pass the system.
    void observe(const Message& message);

    const std::string& caption() const { return caption_; }
    const std::string& status() const { return status_; }
    bool shown() const { return shown_; }
    bool full_screen() const { return full_screen_; }
    // The last frame: width() x height() palette indexes, top row first.
    const std::vector<uint8_t>& frame() const { return frame_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    const DisplayPalette& palette() const { return palette_; }
    const TileObject* window_icon() const { return icon_; }
    const TileObject* cursor() const { return cursor_; }
    // Blocks presented since the start (a measure of how much was copied).
    uint64_t presented_pixels() const { return presented_pixels_; }

  private:
    std::string refusal_;
    bool full_screen_ = false;
    bool shown_ = false;
    std::string caption_, status_;
    std::array<bool, 4> locks_{};
    bool pointer_known_ = false;
    int32_t pointer_x_ = 0, pointer_y_ = 0;

    DisplayListener* listener_ = nullptr;
    DisplayPalette palette_{};
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint8_t> frame_;
    const TileObject* icon_ = nullptr;
    const TileObject* cursor_ = nullptr;
    uint64_t presented_pixels_ = 0;
};

}  // namespace kv
