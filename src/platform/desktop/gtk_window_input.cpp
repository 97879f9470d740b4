// GTK's input events on the main window as the runtime's messages: keys in
// the runtime's codes with the modifiers held, typed characters, the mouse
// in client pixels, focus, the close box and the window's destruction.
#include <gtk/gtk.h>

#include "platform/desktop/gdk_keys.h"
#include "platform/desktop/gtk_window_parts.h"

namespace kv {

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
    p->forget_widgets();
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

}  // namespace

void connect_window_input(GtkMainWindow::Parts& p) {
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
}

}  // namespace kv
