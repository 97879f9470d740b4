#pragma once
// The host's main window: one top-level window whose client area shows the
// graphic area, with an optional status bar below it. Texts are UTF-8; sizes
// and positions are client pixels, (0, 0) at the top left. What the window
// reports (keys, characters, mouse, size, focus, close) arrives as messages
// of the host's queue; paints and size changes also reach the listener
// (display.h), on the main thread, from inside the message loop or from
// inside the window's own calls (a window that is resized paints at once).
//
// The runtime composes the graphic area in memory, one byte per pixel, an
// index into its fixed 256-colour palette, and presents only the blocks that
// changed, already scaled to the window: the window copies pixels 1:1
// through the palette and never scales.
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/display.h"
#include "platform/result.h"

namespace kv {

enum class LockKey : uint8_t { num_lock, caps_lock, scroll_lock, insert };

struct PixelSize {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const PixelSize&) const = default;
};

// A mouse cursor for the cursor regions: the window's object (made from a
// tile and cached by its picture), kept alive as long as the last reference.
class CursorImage {
  public:
    virtual ~CursorImage() = default;
    virtual const TileObject* tile_object() const = 0;
};
using CursorRef = std::shared_ptr<CursorImage>;

class Window {
  public:
    virtual ~Window() = default;

    // --- the window ---

    // Creates the window, hidden, with a client area of `client` (limited
    // to the screen) and the status bar; the failure says, in one line, why
    // no window can be made and what to do.
    virtual Result<void> create(PixelSize client, std::string_view caption, bool status_bar) = 0;
    // Shows the window, gives it the focus and paints it (the listener's
    // paint), or hides it (screen capture).
    virtual void set_shown(bool shown) = 0;
    virtual void set_caption(std::string_view text) = 0;
    // An empty text hides the status bar. A bar that appears or goes adds
    // its height to the window or takes it back, so the client area keeps
    // its size (unless the window is maximised or fills the screen).
    virtual void set_status(std::string_view text) = 0;

    // Asks for a client area of `client` (limited to the screen) with the
    // window centred on the work area: before the first show the size it
    // opens at; while the window fills the screen, nothing. The size it got
    // is reported to the listener's client_resized.
    virtual void resize_client(PixelSize client) = 0;
    // The client area's size now.
    virtual PixelSize client_size() = 0;

    // The display modes the window can fill the screen in (8 bits per pixel
    // in the runtime's palette), sorted by width, then height; empty when full
    // screen is not possible.
    virtual std::vector<PixelSize> display_modes() = 0;
    // Full screen in `mode` (one of display_modes) or back to the window;
    // false when the switch failed (the window stays as it was).
    virtual bool set_full_screen(bool on, PixelSize mode) = 0;
    // The client area fills the screen: the graphic area zooms in steps of
    // 1/4 instead of 1/32.
    virtual bool fills_screen() = 0;
    virtual bool active() = 0;  // the window has the keyboard focus

    // The lock states the system keeps; setting one is remembered by the
    // runtime even where the system's own state cannot be changed.
    virtual bool lock_state(LockKey key) = 0;
    virtual void set_lock_state(LockKey key, bool on) = 0;

    // The mouse pointer in client pixels; false when unknown.
    virtual bool pointer_position(int32_t& x, int32_t& y) = 0;

    virtual void close() = 0;

    // --- the display: the graphic area in the client area ---

    virtual void set_listener(DisplayListener* listener) = 0;
    // The colours of the palette indexes; set before the first present.
    virtual void set_palette(const DisplayPalette& colours) = 0;
    // Copies a block of palette pixels into the client area.
    virtual void present(const FrameBlock& block) = 0;
    // Fills the client area outside the rectangle (x, y, width, height) with
    // the colour of palette index `index`.
    virtual void fill_outside(int32_t x, int32_t y, int32_t width, int32_t height,
                              uint8_t index) = 0;

    // Reads what the screen shows at a rectangle given in client coordinates
    // (it may reach beyond the client area and the screen) into `rgb`:
    // width x height pixels, top row first, red, green, blue. Parts outside
    // the screen are black. False when the screen cannot be read.
    virtual bool capture_screen(int32_t x, int32_t y, int32_t width, int32_t height,
                                std::span<uint8_t> rgb) = 0;

    // An icon and a mouse cursor (hot spot from the top-left) made from a
    // tile; null when the window system cannot make one.
    virtual std::unique_ptr<TileObject> make_icon(const TileRgba& pixels) = 0;
    virtual std::unique_ptr<TileObject> make_cursor(const TileRgba& pixels, int32_t hot_x,
                                                    int32_t hot_y) = 0;
    // The main window's icon and the mouse cursor shown over it; null gives
    // the runtime's own icon and the default arrow.
    virtual void set_window_icon(const TileObject* icon) = 0;
    virtual void set_cursor(const TileObject* cursor) = 0;
};

}  // namespace kv
