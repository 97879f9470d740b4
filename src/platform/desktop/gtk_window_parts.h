#pragma once
// The GTK objects and state of the desktop's main window, shared by the
// files that make it up (private to src/platform/desktop):
//   gtk_main_window.cpp   the window: creation, showing, caption, status bar,
//                         size, full screen, lock keys, pointer, closing
//   gtk_window_input.cpp  GTK's input events as the runtime's messages
//   gtk_window_frame.cpp  the client area's frame: the blit through the
//                         palette, painting, size changes, screen reading
//   gtk_tile_objects.cpp  icons and mouse cursors made from tiles
//
// The window holds a vertical box: the client area above, the status bar
// below. The client area is an overlay: the drawing area that shows the
// graphic area, with a fixed container over it where window elements are
// placed. The container lets the mouse through to the drawing area where it
// holds nothing, and stays hidden until it holds an element.
#include <gtk/gtk.h>

#include <array>

#include "platform/desktop/gtk_main_window.h"
#include "platform/keys.h"

namespace kv {

struct GtkMainWindow::Parts {
    GtkMessages* messages = nullptr;
    GtkWidget* window = nullptr;
    GtkWidget* client = nullptr;     // the overlay: the client area
    GtkWidget* area = nullptr;       // the drawing area under the container
    GtkWidget* container = nullptr;  // the fixed container for window elements
    GtkWidget* status = nullptr;
    cairo_surface_t* frame = nullptr;  // the client area as presented, RGB
    DisplayListener* listener = nullptr;
    DisplayPalette palette{};
    PixelSize allocated;
    std::array<bool, 256> down{};  // the keys this window saw go down
    bool insert_lock = false;
    bool full_screen = false;
    bool focused = false;

    HeldModifiers held() const {
        auto is_down = [&](Key k) { return down[code_of(k)]; };
        return {is_down(Key::shift) || is_down(Key::right_shift),
                is_down(Key::ctrl) || is_down(Key::right_ctrl),
                is_down(Key::alt) || is_down(Key::right_alt)};
    }

    void key(Key k, bool pressed) {
        down[code_of(k)] = pressed;
        messages->post(KeyMessage{k, pressed, held()});
    }

    // The widgets are gone (the runtime closed the window, or another
    // client destroyed it): nothing of them is used again.
    void forget_widgets() { window = client = area = container = status = nullptr; }
};

// Connects the window's and the drawing area's input signals (keys, mouse,
// focus, close box, destruction) to messages of the queue.
void connect_window_input(GtkMainWindow::Parts& p);
// Connects the drawing area's size changes and paints to the frame.
void connect_window_frame(GtkMainWindow::Parts& p);
void destroy_frame(GtkMainWindow::Parts& p);

}  // namespace kv
