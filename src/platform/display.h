#pragma once
// The display's types: how the graphic area reaches the main window's client
// area (the main window itself, platform/window.h, presents them).
//
// The runtime composes the graphic area in memory, one byte per pixel, an
// index into its fixed 256-colour palette, and hands the host only the
// blocks that changed, already scaled to the window (the host copies pixels
// 1:1 through the palette and never scales). The host in turn tells the
// runtime when the window needs painting, when its client area changed size
// and while the user drags its frame, through the listener the runtime sets;
// those calls come on the main thread, from inside the message loop or from
// inside the display's own calls (a window that is resized paints at once).
//
// Coordinates here are client-area pixels with y = 0 at the top row.
//
// Icons and mouse cursors made from a tile are window-system objects that the
// picture record caches; the runtime describes them as 32 x 32 RGBA pixels
// and releases them by deleting the object.
#include <array>
#include <cstddef>
#include <cstdint>

namespace kv {

// A block of palette pixels and where it goes in the client area.
struct FrameBlock {
    const uint8_t* top_row = nullptr;  // the block's top row: `width` bytes
    std::ptrdiff_t stride = 0;         // from one row to the row below it (negative
                                       // for buffers stored bottom row first)
    int32_t width = 0;
    int32_t height = 0;
    int32_t x = 0;  // client position of the block's top-left pixel
    int32_t y = 0;
};

// The palette's 256 colours as 0xRRGGBB.
using DisplayPalette = std::array<uint32_t, 256>;

// The state of the main window as a change of its size reports it.
enum class WindowSizeState : uint8_t { normal, maximised, minimised };

// 32 x 32 pixels, top row first, four bytes each: red, green, blue, alpha
// (not premultiplied; alpha is 0 or 255).
constexpr int kTileImageSide = 32;
using TileRgba = std::array<uint8_t, kTileImageSide * kTileImageSide * 4>;

// A window-system object made from a tile: an icon or a mouse cursor. The
// picture record that made it owns it and deletes it with the record.
class TileObject {
  public:
    virtual ~TileObject() = default;
};

// What the host calls back (set by the runtime with set_listener).
class DisplayListener {
  public:
    virtual ~DisplayListener() = default;
    // The client area must be drawn anew (first show, exposure, size change).
    virtual void paint() = 0;
    // The client area is now width x height.
    virtual void client_resized(int32_t width, int32_t height, WindowSizeState state) = 0;
    // While the user drags the frame: the proposed client size, corrected in
    // place to the size that keeps the graphic area's proportions.
    virtual void correct_drag(int32_t& width, int32_t& height) = 0;
};

}  // namespace kv
