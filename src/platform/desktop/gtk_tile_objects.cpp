// Icons and mouse cursors made from 32 x 32 tiles, as GDK pixbufs and
// cursors, and setting them on the main window.
#include <gtk/gtk.h>

#include <algorithm>

#include "platform/desktop/gtk_window_parts.h"

namespace kv {

namespace {

// Owns one reference to the pixbuf and, for a cursor, one to the cursor; an icon has a null
// cursor, which g_object_unref would not accept.
struct GdkTileObject final : TileObject {
    GdkTileObject(GdkPixbuf* pixbuf, GdkCursor* cursor) : pixbuf(pixbuf), cursor(cursor) {}
    ~GdkTileObject() override {
        if (cursor) g_object_unref(cursor);
        if (pixbuf) g_object_unref(pixbuf);
    }
    GdkPixbuf* pixbuf;
    GdkCursor* cursor;
};

// The tile's pixels in a pixbuf of its own; nothing touches a file.
GdkPixbuf* pixbuf_of(const TileRgba& pixels) {
    // g_bytes_new copies the pixels, and the pixbuf holds its own reference to that copy, so the
    // tile may go away and the local reference can be dropped.
    GBytes* bytes = g_bytes_new(pixels.data(), pixels.size());
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(
        bytes, GDK_COLORSPACE_RGB, TRUE, 8, kTileImageSide, kTileImageSide, kTileImageSide * 4);
    g_bytes_unref(bytes);
    return pixbuf;
}

}  // namespace

std::unique_ptr<TileObject> GtkMainWindow::make_icon(const TileRgba& pixels) {
    GdkPixbuf* pixbuf = pixbuf_of(pixels);
    if (!pixbuf) return nullptr;
    return std::make_unique<GdkTileObject>(pixbuf, nullptr);
}

std::unique_ptr<TileObject> GtkMainWindow::make_cursor(const TileRgba& pixels, int32_t hot_x,
                                                       int32_t hot_y) {
    GdkDisplay* display = gdk_display_get_default();
    GdkPixbuf* pixbuf = display ? pixbuf_of(pixels) : nullptr;
    if (!pixbuf) return nullptr;
    // GDK wants the hot spot inside the image, so a hot_x of 40 becomes kTileImageSide - 1 and a
    // negative one 0.
    GdkCursor* cursor =
        gdk_cursor_new_from_pixbuf(display, pixbuf, std::clamp(hot_x, 0, kTileImageSide - 1),
                                   std::clamp(hot_y, 0, kTileImageSide - 1));
    if (!cursor) {
        g_object_unref(pixbuf);
        return nullptr;
    }
    return std::make_unique<GdkTileObject>(pixbuf, cursor);
}

void GtkMainWindow::set_window_icon(const TileObject* icon) {
    Parts& p = *parts_;
    if (!p.window) return;
    auto* object = dynamic_cast<const GdkTileObject*>(icon);
    // GTK takes its own reference to the pixbuf. A null icon, or one that is no GdkTileObject,
    // clears the window's icon.
    gtk_window_set_icon(GTK_WINDOW(p.window), object ? object->pixbuf : nullptr);
}

void GtkMainWindow::set_cursor(const TileObject* cursor) {
    // The drawing area has a GdkWindow only once it is realized; before that the call does nothing
    // and the cursor is not remembered.
    GdkWindow* w = parts_->area ? gtk_widget_get_window(parts_->area) : nullptr;
    if (!w) return;
    auto* object = dynamic_cast<const GdkTileObject*>(cursor);
    // A null cursor makes the area use its parent window's cursor.
    gdk_window_set_cursor(w, object ? object->cursor : nullptr);
}

}  // namespace kv
