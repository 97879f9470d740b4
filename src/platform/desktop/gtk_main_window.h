#pragma once
// The desktop's main window on GTK 3: one top-level window holding a drawing
// area (the client area) and a status bar, and the message queue that runs
// it. The runtime's message loop drives GTK by iterating its main context
// (blocking while the runtime waits, draining without blocking otherwise);
// GTK's events become the runtime's messages in the queue, and the main
// timer is a GLib timeout that posts timer messages.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "platform/display.h"
#include "platform/messages.h"
#include "platform/window.h"

namespace kv {

class GtkMessages final : public MessageQueue {
  public:
    GtkMessages();
    ~GtkMessages() override;
    bool next(Message& out, bool wait) override;
    void post_quit() override { pending_.push_back(QuitMessage{}); }
    bool timer_pending() override;
    void start_timer(uint32_t period_ms) override;
    void stop_timer() override;

    void post(const Message& m) { pending_.push_back(m); }
    // Sees every message as it is taken (the recorder).
    void set_observer(std::function<void(const Message&)> observer) {
        observer_ = std::move(observer);
    }

  private:
    std::deque<Message> pending_;
    unsigned timer_source_ = 0;
    std::function<void(const Message&)> observer_;
};

class GtkMainWindow final : public Window {
  public:
    explicit GtkMainWindow(GtkMessages& messages);
    ~GtkMainWindow() override;

    Result<void> create(PixelSize client, std::string_view caption, bool status_bar) override;
    void set_shown(bool shown) override;
    void set_caption(std::string_view text) override;
    void set_status(std::string_view text) override;
    void resize_client(PixelSize client) override;
    PixelSize client_size() override;
    std::vector<PixelSize> display_modes() override;
    bool set_full_screen(bool on, PixelSize mode) override;
    bool fills_screen() override;
    bool active() override;
    bool lock_state(LockKey key) override;
    void set_lock_state(LockKey key, bool on) override;
    bool pointer_position(int32_t& x, int32_t& y) override;
    void close() override;

    // The display: the client area keeps a copy of what was presented (RGB
    // through the palette), drawn with Cairo whenever GTK asks.
    void set_listener(DisplayListener* listener) override;
    void set_palette(const DisplayPalette& colours) override;
    void present(const FrameBlock& block) override;
    void fill_outside(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t index) override;
    bool capture_screen(int32_t x, int32_t y, int32_t width, int32_t height,
                        std::span<uint8_t> rgb) override;
    std::unique_ptr<TileObject> make_icon(const TileRgba& pixels) override;
    std::unique_ptr<TileObject> make_cursor(const TileRgba& pixels, int32_t hot_x,
                                            int32_t hot_y) override;
    void set_window_icon(const TileObject* icon) override;
    void set_cursor(const TileObject* cursor) override;

    struct Parts;  // the GTK objects, known only to the implementation

  private:
    PixelSize screen_size();
    void show();

    GtkMessages& messages_;
    std::unique_ptr<Parts> parts_;
    bool shown_ = false;
};

}  // namespace kv
