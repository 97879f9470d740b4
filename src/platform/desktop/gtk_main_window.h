#pragma once
// The desktop's main window on GTK 3: one top-level window holding the
// client area (the graphic area, with a container for window elements over
// it) and a status bar, driven through the message queue (gtk_messages.h).
// Its GTK objects are private to src/platform/desktop (gtk_window_parts.h).
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/desktop/gtk_messages.h"
#include "platform/display.h"
#include "platform/window.h"

struct _GtkWidget;

namespace kv {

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
    // The top-level window (null before it is made or once it is gone): the
    // owner of the dialogs.
    _GtkWidget* toplevel() const;

  private:
    PixelSize screen_size();
    void show();

    std::unique_ptr<Parts> parts_;
    bool shown_ = false;
};

}  // namespace kv
