#pragma once
// The runtime's own message records and the queue that delivers them. Every
// backend turns what its window system reports into these typed records; the
// main timer is part of the queue: its ticks arrive as timer messages.
#include <cstdint>
#include <string>
#include <variant>

#include "platform/keys.h"

namespace kv {

// One tick of the main timer.
struct TimerMessage {};
// The program is to end (a signal, --max-ticks, the system).
struct QuitMessage {};
// The main window's close box.
struct CloseMessage {};

// The modifier keys the system reports held after the event.
struct HeldModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// A key went down (again, when it repeats) or up, in the runtime's codes.
struct KeyMessage {
    Key key = Key::none;
    bool down = true;
    HeldModifiers held;
};

// A typed character, as a Unicode code point; the input handler converts it
// to the current code page.
struct CharMessage {
    char32_t code = 0;
};

enum class MouseAction : uint8_t { move, press, release, double_click };
enum class MouseButton : uint8_t { none, left, right };

// A mouse event in client pixels of the main window, (0, 0) at the top left;
// `on_frame` for events on the window's frame (their position is converted
// to client pixels too, so it may lie outside the client area).
struct MouseMessage {
    MouseAction action = MouseAction::move;
    MouseButton button = MouseButton::none;
    int32_t x = 0;
    int32_t y = 0;
    bool left_held = false;
    bool right_held = false;
    bool on_frame = false;
};

// The client area's new size in pixels.
struct SizeMessage {
    int32_t width = 0;
    int32_t height = 0;
};

// The main window gained or lost the keyboard focus, or the runtime was
// activated or deactivated as an application.
struct FocusMessage {
    bool gained = true;
    bool application = false;  // activation of the whole runtime, not only focus
};

// The music of player `device` (the number its open gave) played to its end.
struct MusicDoneMessage {
    uint32_t device = 0;
};

// The buttons a person presses in a dialog; the values are the message box's
// results as programs see them.
enum class DialogButton : uint8_t { ok = 1, cancel, abort, retry, ignore, yes, no };

// What a dialog's answer carries besides its button.
enum class AnswerKind : uint8_t {
    button,  // a button alone
    text,    // OK with the text of the text input dialog
    file,    // OK with the chosen file, a Windows-style name (UTF-8)
};

// The answer of a dialog that the host showed (controls.h): the person
// pressed a button (the close box and Esc are Cancel). A scripted answer
// (an events file's `answer` line) has dialog 0 until a dialog takes it.
struct DialogAnswerMessage {
    uint32_t dialog = 0;
    AnswerKind kind = AnswerKind::button;
    DialogButton button = DialogButton::cancel;
    std::string text;  // UTF-8: the edited text, or the chosen file's name
};

using Message = std::variant<TimerMessage, QuitMessage, CloseMessage, KeyMessage, CharMessage,
                             MouseMessage, SizeMessage, FocusMessage, MusicDoneMessage,
                             DialogAnswerMessage>;

template <class T>
bool is(const Message& m) {
    return std::holds_alternative<T>(m);
}

class MessageQueue {
  public:
    virtual ~MessageQueue() = default;
    // Takes the next message. With `wait` the call blocks (in virtual time:
    // advances it) until a message is there; without, it returns false when
    // nothing is pending.
    virtual bool next(Message& out, bool wait) = 0;
    virtual void post_quit() = 0;
    // Puts a message of the runtime's own (a device's notice) behind those waiting.
    virtual void post(const Message& m) = 0;
    // True when a timer message is waiting, without taking it.
    virtual bool timer_pending() = 0;
    // The main timer: one timer message per period, until stopped.
    virtual void start_timer(uint32_t period_ms) = 0;
    virtual void stop_timer() = 0;
    // True when no input can arrive any more and nothing ends the run by
    // itself: a headless run whose scripted events are all taken (or that
    // has none) and that has no tick limit. A window can always get input.
    virtual bool input_used_up() const { return false; }
};

}  // namespace kv
