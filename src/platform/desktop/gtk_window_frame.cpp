// The main window's client area as the display: a copy of what was
// presented (RGB through the palette) in a Cairo surface of the client
// area's size, drawn whenever GTK asks; size changes reach the listener,
// which scales the graphic area into the new size.
#include <gtk/gtk.h>

#include <algorithm>

#include "platform/desktop/gtk_window_parts.h"
#include "platform/desktop/screen_capture.h"

namespace kv {

namespace {

using Parts = GtkMainWindow::Parts;

// The copy of the client area, black when it is made or its size changed.
void fit_frame(Parts& p, int32_t width, int32_t height) {
    // A frame that already fits keeps its picture.
    if (p.frame && cairo_image_surface_get_width(p.frame) == width &&
        cairo_image_surface_get_height(p.frame) == height)
        return;
    if (p.frame) cairo_surface_destroy(p.frame);
    // Cairo clears a new image surface to zero, which is black in RGB24. At least one pixel each
    // way is kept, so an empty area still gets a surface.
    p.frame =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(width, 1), std::max(height, 1));
}

// Iconified is tested before maximised because GDK can report both at once, and a minimised window
// must count as minimised.
WindowSizeState size_state(Parts& p) {
    const GdkWindowState state = gdk_window_get_state(gtk_widget_get_window(p.window));
    return state & GDK_WINDOW_STATE_ICONIFIED   ? WindowSizeState::minimised
           : state & GDK_WINDOW_STATE_MAXIMIZED ? WindowSizeState::maximised
                                                : WindowSizeState::normal;
}

void on_size(GtkWidget*, GdkRectangle* allocation, gpointer data) {
    auto* p = static_cast<Parts*>(data);
    PixelSize size{allocation->width, allocation->height};
    // GTK may allocate the same size again; stopping here avoids a repeated message and a needless
    // rescale.
    if (size == p->allocated) return;
    p->allocated = size;
    // The frame is replaced before the listener is called, so that what it presents from
    // client_resized lands in a surface of the new size.
    fit_frame(*p, size.width, size.height);
    p->messages->post(SizeMessage{size.width, size.height});
    // The display scales the area into the new size and presents it again.
    if (p->listener) p->listener->client_resized(size.width, size.height, size_state(*p));
}

gboolean on_draw(GtkWidget*, cairo_t* cr, gpointer data) {
    auto* p = static_cast<Parts*>(data);
    // The black ground covers whatever part of the area the frame does not reach, and all of it
    // while there is no frame.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    if (!p->frame) return TRUE;
    cairo_set_source_surface(cr, p->frame, 0, 0);
    cairo_paint(cr);
    return TRUE;
}

}  // namespace

void connect_window_frame(GtkMainWindow::Parts& p) {
    g_signal_connect(p.area, "size-allocate", G_CALLBACK(on_size), &p);
    g_signal_connect(p.area, "draw", G_CALLBACK(on_draw), &p);
}

void destroy_frame(GtkMainWindow::Parts& p) {
    if (p.frame) cairo_surface_destroy(p.frame);
    // present, fill_outside and on_draw all test for null, so a late call finds no frame rather
    // than a freed one.
    p.frame = nullptr;
}

void GtkMainWindow::set_listener(DisplayListener* listener) {
    parts_->listener = listener;
}

void GtkMainWindow::set_palette(const DisplayPalette& colours) {
    // Pixels already in the frame keep their old colours; the new palette counts from the next
    // present or fill_outside.
    parts_->palette = colours;
}

void GtkMainWindow::present(const FrameBlock& block) {
    Parts& p = *parts_;
    if (!p.frame || !block.top_row) return;
    // Cairo must finish its own drawing before the pixels are written directly, and must be told
    // afterwards with mark_dirty, or it may work from stale contents.
    cairo_surface_flush(p.frame);
    uint8_t* out = cairo_image_surface_get_data(p.frame);
    const int out_stride = cairo_image_surface_get_stride(p.frame);
    const int fw = cairo_image_surface_get_width(p.frame);
    const int fh = cairo_image_surface_get_height(p.frame);
    for (int32_t row = 0; row < block.height; ++row) {
        const int32_t y = block.y + row;
        // The block may hang over any edge of the frame, so rows and columns are clipped one by
        // one: with block.x = -3 the first three columns are skipped and the fourth lands at x =
        // 0.
        if (y < 0 || y >= fh) continue;
        const uint8_t* in = block.top_row + row * block.stride;
        // The stride is in bytes and may exceed four times the width, so the row is found in bytes
        // before it is treated as 32-bit pixels.
        auto* px = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y) * out_stride);
        for (int32_t col = 0; col < block.width; ++col) {
            const int32_t x = block.x + col;
            // An RGB24 pixel is a 32-bit word with red in bits 16 to 23 and blue lowest; the mask
            // clears the unused top byte.
            if (x >= 0 && x < fw) px[x] = p.palette[in[col]] & 0xFFFFFF;
        }
    }
    cairo_surface_mark_dirty(p.frame);
    if (p.area) gtk_widget_queue_draw_area(p.area, block.x, block.y, block.width, block.height);
}

void GtkMainWindow::fill_outside(int32_t x, int32_t y, int32_t width, int32_t height,
                                 uint8_t index) {
    Parts& p = *parts_;
    if (!p.frame) return;
    cairo_t* cr = cairo_create(p.frame);
    const uint32_t c = p.palette[index];
    cairo_set_source_rgb(cr, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0,
                         (c & 255) / 255.0);
    cairo_rectangle(cr, 0, 0, cairo_image_surface_get_width(p.frame),
                    cairo_image_surface_get_height(p.frame));
    cairo_rectangle(cr, x, y, width, height);
    // With the even-odd rule a point inside both rectangles is not filled, so only the surround
    // gets the colour. In an 800 x 600 frame with a 640 x 400 rectangle at (80, 100), the bands of
    // 80 at the sides and 100 above and below are painted.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
    cairo_destroy(cr);
    if (p.area) gtk_widget_queue_draw(p.area);
}

bool GtkMainWindow::capture_screen(int32_t x, int32_t y, int32_t width, int32_t height,
                                   std::span<uint8_t> rgb) {
    Parts& p = *parts_;
    GdkWindow* w = p.area ? gtk_widget_get_window(p.area) : nullptr;
    int32_t sx = x, sy = y;
    // Turns client coordinates into root window ones; without a window x and y are used as screen
    // coordinates as they are.
    if (w) gdk_window_get_root_coords(w, x, y, &sx, &sy);
    return capture_screen_rect(sx, sy, width, height, rgb);
}

}  // namespace kv
