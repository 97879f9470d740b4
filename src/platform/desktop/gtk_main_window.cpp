#include "platform/desktop/gtk_main_window.h"

#include <X11/XKBlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/desktop/gdk_keys.h"
#include "platform/desktop/screen_capture.h"
#include "platform/display_modes.h"
#include "platform/quit_signals.h"

namespace kv {

// --- the queue ----------------------------------------------------------------

GtkMessages::GtkMessages() = default;

GtkMessages::~GtkMessages() {
    stop_timer();
}

bool GtkMessages::next(Message& out, bool wait) {
    if (take_quit_signal()) post_quit();
    while (g_main_context_pending(nullptr))
        g_main_context_iteration(nullptr, FALSE);
    // Blocking: the main timer (or an event) wakes the context.
    while (wait && pending_.empty()) {
        g_main_context_iteration(nullptr, TRUE);
        if (take_quit_signal()) post_quit();
    }
    if (pending_.empty()) return false;
    out = pending_.front();
    pending_.pop_front();
    if (observer_) observer_(out);
    return true;
}

bool GtkMessages::timer_pending() {
    while (g_main_context_pending(nullptr))
        g_main_context_iteration(nullptr, FALSE);
    return std::any_of(pending_.begin(), pending_.end(),
                       [](const Message& m) { return is<TimerMessage>(m); });
}

void GtkMessages::start_timer(uint32_t period_ms) {
    stop_timer();
    timer_source_ = g_timeout_add(
        period_ms,
        [](gpointer self) -> gboolean {
            static_cast<GtkMessages*>(self)->pending_.push_back(TimerMessage{});
            return G_SOURCE_CONTINUE;
        },
        this);
}

void GtkMessages::stop_timer() {
    if (timer_source_) g_source_remove(timer_source_);
    timer_source_ = 0;
}

// --- the window ---------------------------------------------------------------

struct GtkMainWindow::Parts {
    GtkMessages* messages = nullptr;
    GtkWidget* window = nullptr;
    GtkWidget* area = nullptr;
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
};

namespace {

using Parts = GtkMainWindow::Parts;

uint32_t base_keyval(const GdkEventKey* event) {
    guint base = event->keyval;
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(event->window));
    gdk_keymap_translate_keyboard_state(keymap, event->hardware_keycode, GdkModifierType(0), 0,
                                        &base, nullptr, nullptr, nullptr);
    return base;
}

gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto* p = static_cast<Parts*>(data);
    const bool pressed = event->type == GDK_KEY_PRESS;
    const KeyTranslation t = translate_gdk_key(event->keyval, base_keyval(event));
    if (t.key == Key::none) return TRUE;
    if (t.altgr) {
        // Programs expect AltGr as Ctrl and right Alt together.
        if (pressed) {
            if (!p->down[code_of(Key::right_alt)]) p->key(Key::ctrl, true);
            p->key(Key::right_alt, true);
        } else {
            p->key(Key::ctrl, false);
            p->key(Key::right_alt, false);
        }
    } else {
        if (pressed && t.key == Key::insert) p->insert_lock = !p->insert_lock;
        p->key(t.key, pressed);
    }
    if (!pressed) return TRUE;
    uint32_t c = gdk_keyval_to_unicode(event->keyval);
    // Ctrl with a letter types the control character of that letter.
    if ((event->state & GDK_CONTROL_MASK) && !t.altgr && t.key >= Key::a &&
        code_of(t.key) <= code_of(Key::a) + 25)
        c = code_of(t.key) - code_of(Key::a) + 1;
    if (c) p->messages->post(CharMessage{static_cast<char32_t>(c)});
    return TRUE;
}

MouseButton button_of(guint button) {
    return button == 1 ? MouseButton::left : button == 3 ? MouseButton::right : MouseButton::none;
}

MouseMessage mouse_at(double x, double y, guint state) {
    MouseMessage m;
    m.x = static_cast<int32_t>(x);
    m.y = static_cast<int32_t>(y);
    m.left_held = state & GDK_BUTTON1_MASK;
    m.right_held = state & GDK_BUTTON3_MASK;
    return m;
}

gboolean on_button(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* p = static_cast<Parts*>(data);
    const MouseButton button = button_of(event->button);
    if (button == MouseButton::none) return TRUE;
    if (event->type == GDK_3BUTTON_PRESS) return TRUE;
    MouseMessage m = mouse_at(event->x, event->y, event->state);
    m.button = button;
    const bool left = button == MouseButton::left;
    // The event's state is from before it: the button changes with it.
    if (event->type == GDK_BUTTON_RELEASE) {
        m.action = MouseAction::release;
        (left ? m.left_held : m.right_held) = false;
    } else {
        m.action =
            event->type == GDK_2BUTTON_PRESS ? MouseAction::double_click : MouseAction::press;
        (left ? m.left_held : m.right_held) = true;
    }
    p->messages->post(m);
    return TRUE;
}

gboolean on_motion(GtkWidget*, GdkEventMotion* event, gpointer data) {
    static_cast<Parts*>(data)->messages->post(mouse_at(event->x, event->y, event->state));
    return TRUE;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    static_cast<Parts*>(data)->messages->post(CloseMessage{});
    return TRUE;  // the runtime decides; the window stays until shutdown
}

// The window went without the runtime closing it (another client destroyed
// it): nothing of it is used again, and the program hears it as the close box.
void on_destroy(GtkWidget*, gpointer data) {
    auto* p = static_cast<Parts*>(data);
    if (!p->window) return;  // the runtime's own close
    p->window = p->area = p->status = nullptr;
    p->focused = false;
    p->messages->post(CloseMessage{});
}

gboolean on_focus(GtkWidget*, GdkEventFocus* event, gpointer data) {
    auto* p = static_cast<Parts*>(data);
    p->focused = event->in;
    if (!event->in) p->down.fill(false);
    p->messages->post(FocusMessage{event->in != 0, false});
    return FALSE;
}

// The copy of the client area, black when it is made or its size changed.
void fit_frame(Parts& p, int32_t width, int32_t height) {
    if (p.frame && cairo_image_surface_get_width(p.frame) == width &&
        cairo_image_surface_get_height(p.frame) == height)
        return;
    if (p.frame) cairo_surface_destroy(p.frame);
    p.frame =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(width, 1), std::max(height, 1));
}

void on_size(GtkWidget*, GdkRectangle* allocation, gpointer data) {
    auto* p = static_cast<Parts*>(data);
    PixelSize size{allocation->width, allocation->height};
    if (size == p->allocated) return;
    p->allocated = size;
    fit_frame(*p, size.width, size.height);
    p->messages->post(SizeMessage{size.width, size.height});
    // The display scales the area into the new size and presents it again.
    if (p->listener) {
        GdkWindowState state = gdk_window_get_state(gtk_widget_get_window(p->window));
        p->listener->client_resized(size.width, size.height,
                                    state & GDK_WINDOW_STATE_ICONIFIED ? WindowSizeState::minimised
                                    : state & GDK_WINDOW_STATE_MAXIMIZED
                                        ? WindowSizeState::maximised
                                        : WindowSizeState::normal);
    }
}

gboolean on_draw(GtkWidget*, cairo_t* cr, gpointer data) {
    auto* p = static_cast<Parts*>(data);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    if (!p->frame) return TRUE;
    cairo_set_source_surface(cr, p->frame, 0, 0);
    cairo_paint(cr);
    return TRUE;
}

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
    GBytes* bytes = g_bytes_new(pixels.data(), pixels.size());
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(
        bytes, GDK_COLORSPACE_RGB, TRUE, 8, kTileImageSide, kTileImageSide, kTileImageSide * 4);
    g_bytes_unref(bytes);
    return pixbuf;
}

GdkMonitor* monitor_of(Parts& p) {
    GdkDisplay* display = gdk_display_get_default();
    GdkWindow* w = p.window ? gtk_widget_get_window(p.window) : nullptr;
    GdkMonitor* m = w ? gdk_display_get_monitor_at_window(display, w) : nullptr;
    if (!m) m = gdk_display_get_primary_monitor(display);
    if (!m && gdk_display_get_n_monitors(display) > 0) m = gdk_display_get_monitor(display, 0);
    return m;
}

}  // namespace

GtkMainWindow::GtkMainWindow(GtkMessages& messages)
    : messages_(messages), parts_(std::make_unique<Parts>()) {
    parts_->messages = &messages;
}

GtkMainWindow::~GtkMainWindow() {
    if (parts_->frame) cairo_surface_destroy(parts_->frame);
    if (GtkWidget* window = std::exchange(parts_->window, nullptr)) gtk_widget_destroy(window);
}

Result<void> GtkMainWindow::create(PixelSize client, std::string_view caption, bool status_bar) {
    const Failure no_window = failure(
        "the main window cannot be opened (is the display reachable? kovra run --headless runs "
        "without one)");
    if (!gtk_init_check(nullptr, nullptr)) return no_window;
    Parts& p = *parts_;
    p.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (!p.window) return no_window;
    gtk_window_set_title(GTK_WINDOW(p.window), std::string(caption).c_str());
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    p.area = gtk_drawing_area_new();
    p.status = gtk_statusbar_new();
    gtk_box_pack_start(GTK_BOX(box), p.area, TRUE, TRUE, 0);
    gtk_box_pack_end(GTK_BOX(box), p.status, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(p.window), box);
    const PixelSize screen = screen_size();
    client = {std::clamp(client.width, 1, screen.width),
              std::clamp(client.height, 1, screen.height)};
    gtk_widget_set_size_request(p.area, client.width, client.height);
    gtk_window_set_position(GTK_WINDOW(p.window), GTK_WIN_POS_CENTER);
    gtk_widget_set_can_focus(p.area, TRUE);
    gtk_widget_add_events(
        p.area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK);
    g_signal_connect(p.window, "key-press-event", G_CALLBACK(on_key), &p);
    g_signal_connect(p.window, "key-release-event", G_CALLBACK(on_key), &p);
    g_signal_connect(p.window, "delete-event", G_CALLBACK(on_delete), &p);
    g_signal_connect(p.window, "destroy", G_CALLBACK(on_destroy), &p);
    g_signal_connect(p.window, "focus-in-event", G_CALLBACK(on_focus), &p);
    g_signal_connect(p.window, "focus-out-event", G_CALLBACK(on_focus), &p);
    g_signal_connect(p.area, "button-press-event", G_CALLBACK(on_button), &p);
    g_signal_connect(p.area, "button-release-event", G_CALLBACK(on_button), &p);
    g_signal_connect(p.area, "motion-notify-event", G_CALLBACK(on_motion), &p);
    g_signal_connect(p.area, "size-allocate", G_CALLBACK(on_size), &p);
    g_signal_connect(p.area, "draw", G_CALLBACK(on_draw), &p);
    gtk_widget_show(box);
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
    while (g_main_context_pending(nullptr))
        g_main_context_iteration(nullptr, FALSE);
    // The window opened at the area's size; from now on the user may make it
    // smaller too.
    gtk_widget_set_size_request(p.area, 1, 1);
    shown_ = true;
}

void GtkMainWindow::set_caption(std::string_view text) {
    if (parts_->window) gtk_window_set_title(GTK_WINDOW(parts_->window), std::string(text).c_str());
}

void GtkMainWindow::set_status(std::string_view text) {
    Parts& p = *parts_;
    if (!p.status) return;
    GtkStatusbar* bar = GTK_STATUSBAR(p.status);
    gtk_statusbar_remove_all(bar, 0);
    if (text.empty()) {
        gtk_widget_hide(p.status);
        return;
    }
    gtk_statusbar_push(bar, 0, std::string(text).c_str());
    gtk_widget_show(p.status);
}

PixelSize GtkMainWindow::screen_size() {
    GdkMonitor* m = monitor_of(*parts_);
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
    int status = gtk_widget_get_visible(p.status) ? gtk_widget_get_allocated_height(p.status) : 0;
    gtk_window_resize(GTK_WINDOW(p.window), client.width, client.height + status);
}

std::vector<PixelSize> GtkMainWindow::display_modes() {
    GdkMonitor* m = monitor_of(*parts_);
    if (!m) return {};
    GdkRectangle geometry;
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
    p.full_screen = on;
    return true;
}

bool GtkMainWindow::active() {
    // Without a window manager GTK may never call a window active; having the
    // keyboard focus is what makes it the active window then.
    Parts& p = *parts_;
    return p.window && (p.focused || gtk_window_is_active(GTK_WINDOW(p.window)));
}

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
    if (key == LockKey::num_lock) mask = XkbKeysymToModifiers(x, XK_Num_Lock);
    if (!mask) return;
    XkbLockModifiers(x, XkbUseCoreKbd, mask, on ? mask : 0);
    XFlush(x);
}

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
    p.window = p.area = p.status = nullptr;
    if (window) gtk_widget_destroy(window);
    shown_ = false;
    while (g_main_context_pending(nullptr))
        g_main_context_iteration(nullptr, FALSE);
}

void GtkMainWindow::set_listener(DisplayListener* listener) {
    parts_->listener = listener;
}

void GtkMainWindow::set_palette(const DisplayPalette& colours) {
    parts_->palette = colours;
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
        while (g_main_context_pending(nullptr))
            g_main_context_iteration(nullptr, FALSE);
    }
}

bool GtkMainWindow::fills_screen() {
    return parts_->full_screen;
}

void GtkMainWindow::present(const FrameBlock& block) {
    Parts& p = *parts_;
    if (!p.frame || !block.top_row) return;
    cairo_surface_flush(p.frame);
    uint8_t* out = cairo_image_surface_get_data(p.frame);
    const int out_stride = cairo_image_surface_get_stride(p.frame);
    const int fw = cairo_image_surface_get_width(p.frame);
    const int fh = cairo_image_surface_get_height(p.frame);
    for (int32_t row = 0; row < block.height; ++row) {
        const int32_t y = block.y + row;
        if (y < 0 || y >= fh) continue;
        const uint8_t* in = block.top_row + row * block.stride;
        auto* px = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y) * out_stride);
        for (int32_t col = 0; col < block.width; ++col) {
            const int32_t x = block.x + col;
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
    if (w) gdk_window_get_root_coords(w, x, y, &sx, &sy);
    return capture_screen_rect(sx, sy, width, height, rgb);
}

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
    gtk_window_set_icon(GTK_WINDOW(p.window), object ? object->pixbuf : nullptr);
}

void GtkMainWindow::set_cursor(const TileObject* cursor) {
    GdkWindow* w = parts_->area ? gtk_widget_get_window(parts_->area) : nullptr;
    if (!w) return;
    auto* object = dynamic_cast<const GdkTileObject*>(cursor);
    gdk_window_set_cursor(w, object ? object->cursor : nullptr);
}

}  // namespace kv
