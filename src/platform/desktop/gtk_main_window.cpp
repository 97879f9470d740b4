#include "platform/desktop/gtk_main_window.h"

#include <X11/XKBlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <utility>

#include "platform/desktop/gtk_window_parts.h"
#include "platform/display_modes.h"

namespace kv {

namespace {

using Parts = GtkMainWindow::Parts;

// GDK ends the process (status 1) at an X error that no trap of its own
// expects. A window that another client destroys (a window manager's kill,
// `xdotool windowclose`) gives such errors for the requests already on their
// way to it, before its destroy notice arrives and the program ends as at
// its close box; those two kinds, about a window or drawable that is gone,
// are let pass. Every other error goes on to GDK's handler.
XErrorHandler gdk_error_handler = nullptr;

int pass_errors_of_gone_windows(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable) return 0;
    return gdk_error_handler ? gdk_error_handler(display, error) : 0;
}

void take_errors_of_gone_windows() {
    static bool installed = false;
    if (installed || !GDK_IS_X11_DISPLAY(gdk_display_get_default())) return;
    installed = true;
    gdk_error_handler = XSetErrorHandler(pass_errors_of_gone_windows);
}

// Tries the window's monitor, then the primary one, then the first in the list. Before the window
// is realized it has no GdkWindow, so the search starts at the primary. Null means there is no
// monitor.
GdkMonitor* monitor_of(Parts& p) {
    GdkDisplay* display = gdk_display_get_default();
    GdkWindow* w = p.window ? gtk_widget_get_window(p.window) : nullptr;
    GdkMonitor* m = w ? gdk_display_get_monitor_at_window(display, w) : nullptr;
    if (!m) m = gdk_display_get_primary_monitor(display);
    if (!m && gdk_display_get_n_monitors(display) > 0) m = gdk_display_get_monitor(display, 0);
    return m;
}

// The window's size is the user's or the screen's, not the runtime's: it
// keeps it when the status bar comes or goes.
bool size_held(Parts& p) {
    if (p.full_screen) return true;
    GdkWindow* w = gtk_widget_get_window(p.window);
    return w && (gdk_window_get_state(w) & (GDK_WINDOW_STATE_MAXIMIZED |
                                            GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_TILED));
}

// The room the status bar takes in the window, margins included (its
// allocation leaves them out); asked of a shown bar (a hidden one asks for
// nothing).
int status_bar_height(Parts& p) {
    int height = 0;
    gtk_widget_get_preferred_height(p.status, nullptr, &height);
    return height;
}

}  // namespace

GtkMainWindow::GtkMainWindow(GtkMessages& messages) : parts_(std::make_unique<Parts>()) {
    parts_->messages = &messages;
}

GtkWidget* GtkMainWindow::toplevel() const {
    return parts_->window;
}

GtkMainWindow::~GtkMainWindow() {
    destroy_frame(*parts_);
    if (GtkWidget* window = std::exchange(parts_->window, nullptr)) gtk_widget_destroy(window);
}

Result<void> GtkMainWindow::create(PixelSize client, std::string_view caption, bool status_bar) {
    const Failure no_window = failure(
        "the main window cannot be opened (is the display reachable? kovra run --headless runs "
        "without one)");
    if (!gtk_init_check(nullptr, nullptr)) return no_window;
    take_errors_of_gone_windows();
    Parts& p = *parts_;
    p.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (!p.window) return no_window;
    gtk_window_set_title(GTK_WINDOW(p.window), std::string(caption).c_str());
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    p.client = gtk_overlay_new();
    p.area = gtk_drawing_area_new();
    p.container = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(p.client), p.area);
    gtk_overlay_add_overlay(GTK_OVERLAY(p.client), p.container);
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(p.client), p.container, TRUE);
    p.status = gtk_statusbar_new();
    gtk_box_pack_start(GTK_BOX(box), p.client, TRUE, TRUE, 0);
    gtk_box_pack_end(GTK_BOX(box), p.status, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(p.window), box);
    const PixelSize screen = screen_size();
    client = {std::clamp(client.width, 1, screen.width),
              std::clamp(client.height, 1, screen.height)};
    gtk_widget_set_size_request(p.area, client.width, client.height);
    gtk_window_set_position(GTK_WINDOW(p.window), GTK_WIN_POS_CENTER);
    connect_window_input(p);
    connect_window_frame(p);
    gtk_widget_show(box);
    gtk_widget_show(p.client);
    gtk_widget_show(p.area);
    if (status_bar) gtk_widget_show(p.status);
    gtk_widget_realize(p.window);
    return {};
}

void GtkMainWindow::show() {
    Parts& p = *parts_;
    if (!p.window) return;
    gtk_widget_show(p.window);
    gtk_window_present(GTK_WINDOW(p.window));
    drain_gtk_events();
    // The window opened at the area's size; from now on the user may make it
    // smaller too.
    gtk_widget_set_size_request(p.area, 1, 1);
    shown_ = true;
}

void GtkMainWindow::set_shown(bool shown) {
    Parts& p = *parts_;
    if (!p.window) return;
    if (shown) {
        show();
        if (p.listener) p.listener->paint();
    } else {
        gtk_widget_hide(p.window);
        shown_ = false;
        drain_gtk_events();
    }
}

void GtkMainWindow::set_caption(std::string_view text) {
    if (parts_->window) gtk_window_set_title(GTK_WINDOW(parts_->window), std::string(text).c_str());
}

void GtkMainWindow::set_status(std::string_view text) {
    Parts& p = *parts_;
    if (!p.status) return;
    GtkStatusbar* bar = GTK_STATUSBAR(p.status);
    gtk_statusbar_remove_all(bar, 0);
    if (!text.empty()) gtk_statusbar_push(bar, 0, std::string(text).c_str());
    const bool was_visible = gtk_widget_get_visible(p.status);
    const bool visible = !text.empty();
    if (visible == was_visible) return;
    // The room the bar takes below the client area: measured before it
    // goes, or once it is there.
    int bar_height = was_visible ? status_bar_height(p) : 0;
    gtk_widget_set_visible(p.status, visible);
    if (visible) bar_height = status_bar_height(p);
    // Before the first show the window opens at the area's size with the
    // bar; after it, the window grows or shrinks by the bar, so the client
    // area keeps its size (and the graphic area its scale).
    if (!shown_ || size_held(p)) return;
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(p.window), &width, &height);
    gtk_window_resize(GTK_WINDOW(p.window), width,
                      std::max(1, height + (visible ? bar_height : -bar_height)));
}

PixelSize GtkMainWindow::screen_size() {
    GdkMonitor* m = monitor_of(*parts_);
    // 640 by 480 is the answer when no monitor is known, which also keeps the upper limits of the
    // clamps above their lower limit of 1.
    if (!m) return {640, 480};
    GdkRectangle area;
    gdk_monitor_get_workarea(m, &area);
    return {area.width, area.height};
}

PixelSize GtkMainWindow::client_size() {
    Parts& p = *parts_;
    if (!p.area || !gtk_widget_get_realized(p.area)) return p.allocated;
    return {gtk_widget_get_allocated_width(p.area), gtk_widget_get_allocated_height(p.area)};
}

void GtkMainWindow::resize_client(PixelSize client) {
    Parts& p = *parts_;
    if (!p.window) return;
    if (!shown_) {
        // The size the window opens at.
        gtk_widget_set_size_request(p.area, std::max(client.width, 1), std::max(client.height, 1));
        return;
    }
    if (p.full_screen) return;
    const PixelSize screen = screen_size();
    client = {std::clamp(client.width, 1, screen.width),
              std::clamp(client.height, 1, screen.height)};
    const int status = gtk_widget_get_visible(p.status) ? status_bar_height(p) : 0;
    gtk_window_resize(GTK_WINDOW(p.window), client.width, client.height + status);
}

std::vector<PixelSize> GtkMainWindow::display_modes() {
    GdkMonitor* m = monitor_of(*parts_);
    if (!m) return {};
    GdkRectangle geometry;
    // Modes are measured against the whole monitor, unlike screen_size(), which leaves out panels
    // and docks.
    gdk_monitor_get_geometry(m, &geometry);
    return display_modes_within({geometry.width, geometry.height});
}

bool GtkMainWindow::set_full_screen(bool on, PixelSize) {
    // The window fills the screen at the screen's own mode; the display
    // scales the area into it.
    Parts& p = *parts_;
    if (!p.window) return false;
    if (on)
        gtk_window_fullscreen(GTK_WINDOW(p.window));
    else
        gtk_window_unfullscreen(GTK_WINDOW(p.window));
    // This records what was asked for; the window manager may carry it out later. While it is set,
    // resize_client() does nothing.
    p.full_screen = on;
    return true;
}

bool GtkMainWindow::active() {
    // Without a window manager GTK may never call a window active; having the
    // keyboard focus is what makes it the active window then.
    Parts& p = *parts_;
    return p.window && (p.focused || gtk_window_is_active(GTK_WINDOW(p.window)));
}

// Insert comes from the window's own flag; the other locks are read from the keymap at the time of
// the call.
bool GtkMainWindow::lock_state(LockKey key) {
    if (key == LockKey::insert) return parts_->insert_lock;
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return false;
    GdkKeymap* keymap = gdk_keymap_get_for_display(display);
    switch (key) {
        case LockKey::num_lock:
            return gdk_keymap_get_num_lock_state(keymap);
        case LockKey::caps_lock:
            return gdk_keymap_get_caps_lock_state(keymap);
        case LockKey::scroll_lock:
            return gdk_keymap_get_scroll_lock_state(keymap);
        default:
            return false;
    }
}

void GtkMainWindow::set_lock_state(LockKey key, bool on) {
    if (key == LockKey::insert) {
        parts_->insert_lock = on;
        return;
    }
    // The X keyboard extension locks Caps Lock and Num Lock; elsewhere (and
    // for Scroll Lock) only the runtime keeps the state.
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return;
    ::Display* x = GDK_DISPLAY_XDISPLAY(display);
    unsigned mask = 0;
    if (key == LockKey::caps_lock) mask = LockMask;
    // Num Lock has no fixed modifier bit in X, so its bit is looked up; Caps Lock has LockMask.
    // The mask stays 0 for Scroll Lock, or if Num Lock is bound to no modifier, and then nothing
    // is sent.
    if (key == LockKey::num_lock) mask = XkbKeysymToModifiers(x, XK_Num_Lock);
    if (!mask) return;
    // Only the bits in the mask change, so switching one lock leaves the other as it is. Xlib
    // buffers requests, and the flush sends this one now.
    XkbLockModifiers(x, XkbUseCoreKbd, mask, on ? mask : 0);
    XFlush(x);
}

// The position is relative to the client area, so it can be negative or beyond the size when the
// pointer is elsewhere. On false, x and y are left untouched.
bool GtkMainWindow::pointer_position(int32_t& x, int32_t& y) {
    Parts& p = *parts_;
    GdkWindow* w = p.area ? gtk_widget_get_window(p.area) : nullptr;
    if (!w) return false;
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(w));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return false;
    double px = 0, py = 0;
    gdk_window_get_device_position_double(w, pointer, &px, &py, nullptr);
    x = static_cast<int32_t>(px);
    y = static_cast<int32_t>(py);
    return true;
}

void GtkMainWindow::close() {
    Parts& p = *parts_;
    GtkWidget* window = p.window;
    p.forget_widgets();
    if (window) gtk_widget_destroy(window);
    shown_ = false;
    drain_gtk_events();
}

bool GtkMainWindow::fills_screen() {
    return parts_->full_screen;
}

}  // namespace kv
