/*
 * Copies a rectangle of the root window into the caller's RGB buffer through GDK: the request is
 * clipped to the screen, read as a pixbuf and laid into a black scratch image, which reaches the
 * caller only after every step that can fail.
 */
#include "platform/desktop/screen_capture.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace kv {

bool capture_screen_rect(int32_t x, int32_t y, int32_t width, int32_t height,
                         std::span<uint8_t> rgb) {
    if (width <= 0 || height <= 0 || rgb.size() < size_t(width) * size_t(height) * 3) return false;
    // The desktop backend has opened the display already; alone (in tests),
    // GDK is opened here.
    if (!gdk_display_get_default() && !gdk_init_check(nullptr, nullptr)) return false;
    GdkWindow* root = gdk_get_default_root_window();
    if (!root) return false;
    const int32_t screen_w = gdk_window_get_width(root), screen_h = gdk_window_get_height(root);
    const int32_t left = std::max(x, 0), top = std::max(y, 0);
    const int32_t right = std::min(x + width, screen_w), bottom = std::min(y + height, screen_h);
    std::vector<uint8_t> out(size_t(width) * size_t(height) * 3, 0);
    if (left < right && top < bottom) {
        GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, left, top, right - left, bottom - top);
        if (!shot) return false;
        const int channels = gdk_pixbuf_get_n_channels(shot);
        const int stride = gdk_pixbuf_get_rowstride(shot);
        const int w = std::min(gdk_pixbuf_get_width(shot), right - left);
        const int h = std::min(gdk_pixbuf_get_height(shot), bottom - top);
        const guchar* pixels = gdk_pixbuf_read_pixels(shot);
        for (int row = 0; row < h; ++row) {
            const guchar* from = pixels + size_t(row) * size_t(stride);
            // The pixbuf starts at the clipped corner, so each row is shifted back to its place in
            // the request: with x = -10, left is 0, the first pixel read lands in column 10, and
            // columns 0 to 9 stay black.
            uint8_t* to =
                out.data() + (size_t(top - y + row) * size_t(width) + size_t(left - x)) * 3;
            // A pixbuf pixel may carry a fourth, alpha byte, so the source steps by channels while
            // the output steps by 3.
            for (int col = 0; col < w; ++col, from += channels, to += 3)
                std::memcpy(to, from, 3);
        }
        g_object_unref(shot);
    }
    std::memcpy(rgb.data(), out.data(), out.size());
    return true;
}

}  // namespace kv
