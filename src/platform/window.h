#pragma once
// The host's main window: one top-level window whose client area shows the
// graphic area, with an optional status bar. Texts are UTF-8; sizes and
// positions are client pixels, (0, 0) at the top left. What the window
// reports (keys, characters, mouse, size, focus, close) arrives as messages
// of the host's queue.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/display.h"

namespace kv {

enum class LockKey : uint8_t { num_lock, caps_lock, scroll_lock, insert };

struct PixelSize {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const PixelSize&) const = default;
};

// A mouse cursor for the cursor regions: the display's object (made from a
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

    // Creates the window, hidden, with a client area of `client` (limited
    // to the screen) and the status bar; false when no window can be made.
    virtual bool create(PixelSize client, std::string_view caption, bool status_bar) = 0;
    // Shows the window and gives it the focus (the first redraw does).
    virtual void show() = 0;
    virtual bool shown() const = 0;
    virtual void set_caption(std::string_view text) = 0;
    // An empty text hides the status bar.
    virtual void set_status(std::string_view text) = 0;

    virtual PixelSize screen_size() = 0;
    virtual PixelSize client_size() = 0;
    // Makes the client area this size (limited to the screen), re-centred.
    virtual void resize_client(PixelSize client) = 0;

    // The display modes the window can fill the screen in (8 bits per pixel
    // in the runtime's palette), sorted by width, then height; empty when full
    // screen is not possible.
    virtual std::vector<PixelSize> display_modes() = 0;
    // Full screen in `mode` (one of display_modes) or back to the window;
    // false when the switch failed (the window stays as it was).
    virtual bool set_full_screen(bool on, PixelSize mode) = 0;
    virtual bool active() = 0;  // the window has the keyboard focus

    // The lock states the system keeps; setting one is remembered by the
    // runtime even where the system's own state cannot be changed.
    virtual bool lock_state(LockKey key) = 0;
    virtual void set_lock_state(LockKey key, bool on) = 0;

    // The mouse pointer in client pixels; false when unknown.
    virtual bool pointer_position(int32_t& x, int32_t& y) = 0;

    virtual void close() = 0;
};

}  // namespace kv
