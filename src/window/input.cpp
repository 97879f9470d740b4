/*
 * Records keyboard, character, mouse and focus messages in two shared states, `keys` and
 * `pointer`, which the rest of the program reaches through keyboard() and mouse(). handle_input
 * sends a message to its handler and tells whether it is consumed. Lock states run both ways: they
 * are read from the window, but one the program has set stays pending until apply_pending_locks
 * hands it over. The mouse position is kept in pixels and converted to tiles whenever it is
 * updated.
 */
#include "window/input.h"

#include <cmath>
#include <string>

#include "core/timer_tick.h"
#include "core/area_layout.h"
#include "platform/host.h"
#include "process/code_page.h"
#include "process/language.h"
#include "window/main_window.h"

namespace kv {

namespace {

KeyboardState keys;
MouseState pointer;

// The test keeps `held` equal to the number of marked keys: a key that repeats while held is
// counted once.
void press(uint8_t code) {
    if (!keys.down[code]) {
        keys.down[code] = 1;
        ++keys.held;
    }
}

// Does nothing for a key that is not marked, such as the one that ended a pause, whose press was
// not recorded.
void release(uint8_t code) {
    if (keys.down[code]) {
        keys.down[code] = 0;
        --keys.held;
    }
}

std::optional<LockKey> lock_of(Key key) {
    switch (key) {
        case Key::num_lock:
            return LockKey::num_lock;
        case Key::caps_lock:
            return LockKey::caps_lock;
        case Key::scroll_lock:
            return LockKey::scroll_lock;
        case Key::insert:
            return LockKey::insert;
        default:
            return std::nullopt;
    }
}

void reread_lock(LockKey key) {
    LockState& lock = keys.locks[static_cast<size_t>(key)];
    // A pending state is the program's wish, not yet applied; reading the window now would
    // overwrite it.
    if (!lock.pending) lock.on = host().window.lock_state(key);
}

bool key_down(const KeyMessage& m) {
    const bool enter = m.key == Key::enter || m.key == Key::keypad_enter;
    if (enter && m.held.alt) {
        // Alt+Enter is never recorded; it switches full screen when the
        // window shows graphics and is active.
        if (area_layout().graphics_shown && host().window.active()) {
            set_full_screen(!full_screen());
            return true;
        }
        return false;
    }
    if (program_paused()) {
        set_program_paused(false);  // the key that ends the pause is not recorded
        return false;
    }
    const uint8_t code = code_of(m.key);
    switch (m.key) {
        case Key::ctrl:
            // Has to be read before press() below marks the key, or it would be true at each Ctrl
            // press.
            keys.ctrl_was_held = keys.down[code] != 0;
            break;
        case Key::pause:
            set_program_paused(true);
            return false;
        case Key::right_alt:
            // AltGr arrives as Ctrl and right Alt: the Ctrl is taken back.
            if (!keys.keys.empty() && keys.keys.newest() == code_of(Key::ctrl)) {
                keys.keys.drop_newest();
                // A Ctrl that was down before stays held; only its newest entry in the buffer is
                // taken back.
                if (!keys.ctrl_was_held) release(code_of(Key::ctrl));
            }
            break;
        default:
            if (auto lock = lock_of(m.key)) reread_lock(*lock);
            break;
    }
    press(code);
    // Unlike the table, the buffer gets an entry for each repeat of a held key.
    keys.keys.push(code);
    return m.key == Key::alt || m.key == Key::f10;
}

bool key_up(const KeyMessage& m) {
    release(code_of(m.key));
    // The system may report one release for both Shift keys.
    if (!m.held.shift) {
        // release() ignores a key that is not marked, so clearing the other Shift does no harm
        // when it was up.
        if (m.key == Key::shift) release(code_of(Key::right_shift));
        if (m.key == Key::right_shift) release(code_of(Key::shift));
    }
    return m.key == Key::alt || m.key == Key::f10;
}

// Encodes the code point as UTF-8 and converts that to the current code page: U+20AC becomes E2 82
// AC first. At most one byte is pushed, and none when the conversion gives nothing.
void character(const CharMessage& m) {
    std::string utf8;
    const char32_t c = m.code;
    if (c < 0x80) {
        utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
        utf8 += static_cast<char>(0xC0 | (c >> 6));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        utf8 += static_cast<char>(0xE0 | (c >> 12));
        utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        utf8 += static_cast<char>(0xF0 | (c >> 18));
        utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
    const std::string bytes = from_utf8(utf8, current_language().code_page);
    if (!bytes.empty()) keys.chars.push(static_cast<uint8_t>(bytes[0]));
}

void mouse_event(const MouseMessage& m) {
    const bool left = m.button == MouseButton::left;
    // On the frame only the button that changed is updated, and no click is recorded. Inside the
    // client area the message gives the state of both buttons.
    if (m.on_frame) {
        if (m.button != MouseButton::none && m.action != MouseAction::move) {
            const bool held = m.action != MouseAction::release;
            (left ? pointer.left : pointer.right) = held;
        }
    } else {
        pointer.left = m.left_held;
        pointer.right = m.right_held;
        if (m.action == MouseAction::press || m.action == MouseAction::double_click)
            (left ? pointer.left_click : pointer.right_click) = true;
        // A double click sets the click flag above as well as this one.
        if (m.action == MouseAction::double_click)
            (left ? pointer.left_double : pointer.right_double) = true;
    }
    pointer.x = m.x;
    pointer.y = m.y;
    pointer.position_from_message = true;
    update_mouse_tiles();
}

void focus(const FocusMessage& m) {
    if (!m.gained || m.application) return;
    // Keys released while another window had the focus sent no message here, so the table starts
    // empty; `held` has to go to 0 with it. The locks may have changed meanwhile too.
    keys.down.fill(0);
    keys.held = 0;
    reread_locks();
}

}  // namespace

KeyboardState& keyboard() {
    return keys;
}
MouseState& mouse() {
    return pointer;
}

void reset_input() {
    keys = KeyboardState();
    pointer = MouseState();
    set_program_paused(false);
}

bool handle_input(const Message& message) {
    if (const auto* k = std::get_if<KeyMessage>(&message))
        return k->down ? key_down(*k) : key_up(*k);
    // Only key messages can be consumed; the others are recorded and reported as not consumed.
    if (const auto* c = std::get_if<CharMessage>(&message)) character(*c);
    if (const auto* m = std::get_if<MouseMessage>(&message)) mouse_event(*m);
    if (const auto* f = std::get_if<FocusMessage>(&message)) focus(*f);
    return false;
}

void update_mouse_tiles() {
    const AreaLayout& area = area_layout();
    Window& window = host().window;
    // In doubles: a position from a message may be any 32-bit number, and
    // the differences of two of them are exact there. Tile units are not
    // rounded, so a region with fractional edges is entered where it begins.
    const double x = pointer.x, y = pointer.y;
    if (area.graphics_shown && window.active()) {
        const double zoom = area.zoom > 0 ? area.zoom : 1;
        pointer.tile_x = (x - area.left) / zoom / 32;
        // The 1 makes the bottom pixel row 0: with top 0, height 640 and zoom 1, y = 639 gives 0
        // and y = 607 gives 1.
        pointer.tile_y = (double(area.top) + area.scaled_height - 1 - y) / zoom / 32;
    } else {
        pointer.tile_x = x / 32;
        const int32_t height = window.client_size().height;
        pointer.tile_y = (double(height) - 1 - y) / 32;
    }
}

void update_mouse_after_loop() {
    // A position from a message since the last tick is kept rather than replaced by the pointer's
    // present place.
    if (!pointer.position_from_message) host().window.pointer_position(pointer.x, pointer.y);
    update_mouse_tiles();
}

void apply_pending_locks() {
    for (size_t i = 0; i < keys.locks.size(); ++i) {
        LockState& lock = keys.locks[i];
        if (!lock.pending) continue;
        // While this is set, reread_lock skips the lock, so it has to be cleared for the window's
        // state to count again.
        lock.pending = false;
        host().window.set_lock_state(static_cast<LockKey>(i), lock.on);
    }
}

void reread_locks() {
    for (size_t i = 0; i < keys.locks.size(); ++i)
        reread_lock(static_cast<LockKey>(i));
}

// From here until the next mouse message, update_mouse_after_loop asks the window for the
// position.
void clear_mouse_position_flag() {
    pointer.position_from_message = false;
}

}  // namespace kv
