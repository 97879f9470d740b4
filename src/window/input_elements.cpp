// The main window's input elements (keyboard, mouse, caption, status bar,
// full screen): thin callbacks over the recorded input (input.h) and the
// main window (main_window.h).
#include "window/input_elements.h"

#include <cmath>
#include <utility>

#include "core/element_form.h"
#include "core/exec.h"
#include "core/services.h"
#include "core/timer_tick.h"
#include "library/text.h"
#include "platform/host.h"
#include "platform/problem_report.h"
#include "window/cursor_regions.h"
#include "window/input.h"
#include "window/main_window.h"
#include "window/message_loop.h"

namespace kv {

namespace {

using forms::leaf, forms::single, forms::params, forms::optional;
constexpr ResultType kCommand = ResultType::kCommand, kNumber = ResultType::kNumber,
                     kLogic = ResultType::kLogic, kText = ResultType::kText;

// A headless run gets its keys and clicks only from its events file: a
// program that waits for input once that is used up would wait for ever.
// Told once on stderr; the run goes on as before.
bool told_no_input = false;
// Waits and polling queries share this report, so one flag keeps it to a single message however
// the program asks for input. While the host still has input to give, the call returns without
// setting the flag and can be repeated before every tick of a wait.
void tell_no_input_left() {
    if (told_no_input || !host().messages.input_used_up()) return;
    told_no_input = true;
    report_problem(
        "kovra: the program waits for a key or a click, but a headless run takes its input only "
        "from --events FILE and none is left; give it an events file, or --max-ticks N to end "
        "the run");
}

// The queries of keys and clicks, polled in a loop: told when the program
// still polls half a minute of run time after the input was used up (looked
// at every 256 polls, so that a game loop pays one increment).
constexpr uint64_t kPollingMs = 30000;
// The counter may overflow freely: 2^32 is a multiple of 256, so the rhythm of the looks is kept.
uint32_t polls = 0;
uint64_t used_up_since_ms = 0;  // 0: not seen used up; else the time + 1
void note_input_polled() {
    if (told_no_input || (++polls & 255) != 0) return;
    // Input that is there again clears the start time; the half minute then has to pass anew.
    if (!host().messages.input_used_up()) {
        used_up_since_ms = 0;
        return;
    }
    // The added 1 keeps a clock reading of 0 apart from "not seen". First seen at 1000 ms, the
    // variable holds 1001; at 31000 ms, 31001 - 1001 = 30000 reaches the limit.
    const uint64_t now = host().clock.now_ms();
    if (used_up_since_ms == 0)
        used_up_since_ms = now + 1;
    else if (now + 1 - used_up_since_ms >= kPollingMs)
        tell_no_input_left();
}

// Waits, one timer tick at a time, until the ring holds something; a
// pending interrupt or console mode ends the wait at once.
template <size_t N>
bool wait_for(const ByteRing<N>& ring) {
    // wait_until asks this condition before each tick and before it looks at interrupts, so an
    // entry already in the ring ends the wait as met without a tick. kHeldByPause is not passed: a
    // paused program still gets its key.
    return wait_until(
               [&ring] {
                   if (!ring.empty()) return true;
                   tell_no_input_left();
                   return false;
               },
               kEndsInConsoleMode) == WaitEnd::met;
}

// Does not wait: an empty ring gives 0 at once, and a key that is returned has left the ring.
long double op_key_vkey() {
    note_input_polled();
    ByteRing<kInputBuffer>& keys = keyboard().keys;
    return keys.empty() ? 0 : keys.pop();
}
long double op_key_vkey_wait() {
    // A wait that was not met found the ring empty on its last look, so there is nothing to pop
    // and the result is 0.
    return wait_for(keyboard().keys) ? keyboard().keys.pop() : 0;
}
// The key is dropped, not just waited for; left in the ring, it would also answer the next
// key_vkey.
void op_key_vkey_wait_command() {
    if (wait_for(keyboard().keys)) keyboard().keys.pop();
}

// The ring must not be empty; the callers make sure of it. The length is passed explicitly, so a
// character of code 0 still makes a text of one byte.
void take_char(TextHandle& out) {
    const char c = static_cast<char>(keyboard().chars.pop());
    out.set_bytes(&c, 1);
}
// Both branches write `out`, so no earlier text stays in it when there is no character.
void op_key_char(TextHandle& out) {
    note_input_polled();
    if (keyboard().chars.empty())
        out.make_empty();
    else
        take_char(out);
}
void op_key_char_wait(TextHandle& out) {
    if (wait_for(keyboard().chars))
        take_char(out);
    else
        out.make_empty();
}
void op_key_char_wait_command() {
    if (wait_for(keyboard().chars)) keyboard().chars.pop();
}
// Keys and characters wait in separate rings, so both are emptied. The state of held keys is left
// alone.
void op_key_flush() {
    keyboard().keys.clear();
    keyboard().chars.clear();
}

// Answers from the current key state and takes nothing out of the rings. The argument is rounded
// to a whole code first: 64.5 asks for 64, 65.5 for 66.
uint8_t op_key_pressed() {
    note_input_polled();
    const double code = std::nearbyint(static_cast<double>(run_number()));  // ties to even
    // Code 19 is answered from the pause state, not from the table of held keys, so this test has
    // to come before the lookup.
    if (code == 19) return program_paused();
    // Written as a negation so that NaN, which fails both comparisons, is turned away too;
    // converting it to an index below would be undefined.
    if (!(code >= 0 && code <= 255)) return 0;
    // Code 0 asks whether no key is held; a paused program counts as holding one.
    if (code == 0) return keyboard().held == 0 && !program_paused();
    return keyboard().down[static_cast<size_t>(code)];
}

// data1: the LockKey.
uint8_t op_lock_state() {
    return keyboard().locks[static_cast<size_t>(self().data1)].on;
}
// The new state can be read back through op_lock_state at once. Passing it on is left to
// apply_pending_locks, which run_message_loop calls before anything else.
void op_set_lock_state() {
    LockState& lock = keyboard().locks[static_cast<size_t>(self().data1)];
    lock.on = run_logic() != 0;
    lock.pending = true;
}

// The tile position is brought up to date at the end of a message loop run, so x and y read
// between two runs belong together. Unlike the button queries, reading it does not count as a
// poll.
long double op_mouse_x() {
    return mouse().tile_x;
}
long double op_mouse_y() {
    return mouse().tile_y;
}
// Gives the button's state and leaves it as it is, unlike the click flags, which are cleared by
// reading.
uint8_t op_mouse_l() {
    note_input_polled();
    return mouse().left;
}
uint8_t op_mouse_r() {
    note_input_polled();
    return mouse().right;
}
// data1: which flag (0 left click, 1 right click, 2 left double, 3 right double).
uint8_t op_mouse_flag() {
    note_input_polled();
    MouseState& m = mouse();
    // data1 indexes this array unchecked and must be 0 to 3. The order has to match kFlagIds in
    // register_input_elements.
    bool* flags[] = {&m.left_click, &m.right_click, &m.left_double, &m.right_double};
    bool& flag = *flags[self().data1];
    // Reading takes the flag: a click is reported once, and a second query sees false until the
    // next click.
    return std::exchange(flag, false);
}

// The rows stand in the order in which op_mouse_region runs its parameters; change both together.
constexpr ParamSpec kRegionParams[] = {
    {id("mouse_region_x"), kNumber, 0},
    {id("mouse_region_y"), kNumber, 0},
    {id("mouse_region_w"), kNumber, 2000000},
    {id("mouse_region_h"), kNumber, 2000000},
};
// The far edges are excluded: x = 3 and w = 2 hold positions from 3 up to, but not including, 5.
// Adjoining regions therefore do not both hold the mouse, and a width or height of 0 or less holds
// nothing.
uint8_t op_mouse_region() {
    const double x = static_cast<double>(run_number());
    const double y = static_cast<double>(run_number());
    const double w = static_cast<double>(run_number());
    const double h = static_cast<double>(run_number());
    const MouseState& m = mouse();
    return x <= m.tile_x && m.tile_x < x + w && y <= m.tile_y && m.tile_y < y + h;
}

constexpr ParamSpec kCursorParams[] = {
    {id("mouse_cursor_pic"), ResultType::kPicture},
    {id("mouse_cursor_x"), kNumber, 0},
    {id("mouse_cursor_y"), kNumber, 0},
    {id("mouse_cursor_w"), kNumber, 2000000},
    {id("mouse_cursor_h"), kNumber, 2000000},
};
void op_mouse_cursor() {
    // The picture's cursor is made by the pictures' subsystem.
    CursorRef cursor = services().picture_cursor();
    // One statement per parameter keeps them in the order of kCursorParams; C++ leaves the order
    // open among the arguments of a single call.
    const double x = static_cast<double>(run_number());
    const double y = static_cast<double>(run_number());
    const double w = static_cast<double>(run_number());
    const double h = static_cast<double>(run_number());
    add_cursor_region(x, y, w, h, std::move(cursor));
}

void op_fullscreen_set() {
    set_full_screen(run_logic() != 0);
}
// set_full_screen may decline, so the state can be the same afterwards; op_fullscreen tells what
// really holds.
void op_fullscreen_toggle() {
    set_full_screen(!full_screen());
}
uint8_t op_fullscreen() {
    return full_screen();
}

// This records a request. The window gets the text when refresh_window_texts runs, and until then
// a CR and what follows it can still be read back.
void op_caption_set() {
    TextHandle text;
    run_value(text);
    request_caption(text.view());
    // In console mode the console's title follows at once.
    if (services().console_mode()) services().redraw();
}
// Reads the requested text, not the shown one: the caption the window was created with does not
// appear here.
void op_caption(TextHandle& out) {
    out.set_bytes(requested_caption());
}
void op_statusbar_set() {
    TextHandle text;
    run_value(text);
    request_status(text.view());
}
void op_statusbar(TextHandle& out) {
    out.set_bytes(requested_status());
}

}  // namespace

// Registration passes the addresses of the forms, so they are static and stay valid until the
// program ends. One ID may be registered once per result type: key_vkey_wait as a number returns
// the key, as a command it drops it.
void register_input_elements() {
    static const ElementForm key_vkey = leaf(Callback(op_key_vkey));
    static const ElementForm key_vkey_wait = leaf(Callback(op_key_vkey_wait));
    static const ElementForm key_vkey_wait_command = leaf(Callback(op_key_vkey_wait_command));
    // Callbacks that write their result into a TextHandle are wrapped with Callback::of; those
    // that return a value or nothing use the constructor.
    static const ElementForm key_char = leaf(Callback::of(&op_key_char));
    static const ElementForm key_char_wait = leaf(Callback::of(&op_key_char_wait));
    static const ElementForm key_char_wait_command = leaf(Callback(op_key_char_wait_command));
    static const ElementForm key_flush = leaf(Callback(op_key_flush));
    static const ElementForm key_pressed = single(Callback(op_key_pressed), kNumber);
    register_form(id("key_vkey"), kNumber, &key_vkey);
    register_form(id("key_vkey_wait"), kNumber, &key_vkey_wait);
    register_form(id("key_vkey_wait"), kCommand, &key_vkey_wait_command);
    register_form(id("key_char"), kText, &key_char);
    register_form(id("key_char_wait"), kText, &key_char_wait);
    register_form(id("key_char_wait"), kCommand, &key_char_wait_command);
    register_form(id("key_flush"), kCommand, &key_flush);
    register_form(id("key_pressed"), kLogic, &key_pressed);

    // In the order of op_lock_state's index.
    static constexpr int32_t kLockIds[] = {id("status_numlock"), id("status_capslock"),
                                           id("status_scroll"), id("status_insert")};
    // Filled by the loop, hence not const. The index i arrives in the shared callbacks as data1
    // and picks the lock there.
    static ElementForm locks[4], set_locks[4];
    for (int32_t i = 0; i < 4; ++i) {
        locks[i] = leaf(Callback(op_lock_state), i);
        set_locks[i] = single(Callback(op_set_lock_state), kLogic, i);
        register_form(kLockIds[i], kLogic, &locks[i]);
        register_form(kLockIds[i], kCommand, &set_locks[i]);
    }

    static const ElementForm mouse_x = leaf(Callback(op_mouse_x));
    static const ElementForm mouse_y = leaf(Callback(op_mouse_y));
    static const ElementForm mouse_l = leaf(Callback(op_mouse_l));
    static const ElementForm mouse_r = leaf(Callback(op_mouse_r));
    register_form(id("mouse_x"), kNumber, &mouse_x);
    register_form(id("mouse_y"), kNumber, &mouse_y);
    register_form(id("mouse_l"), kLogic, &mouse_l);
    register_form(id("mouse_r"), kLogic, &mouse_r);
    // In the order of op_mouse_flag's index.
    static constexpr int32_t kFlagIds[] = {id("mouse_l_click"), id("mouse_r_click"),
                                           id("mouse_l_dclick"), id("mouse_r_dclick")};
    // Another flag needs the same position in kFlagIds and in op_mouse_flag's array, and a larger
    // count here and in the loop.
    static ElementForm flags[4];
    for (int32_t i = 0; i < 4; ++i) {
        flags[i] = leaf(Callback(op_mouse_flag), i);
        register_form(kFlagIds[i], kLogic, &flags[i]);
    }
    static const ElementForm region = params(Callback(op_mouse_region), kRegionParams);
    register_form(id("mouse_region"), kLogic, &region);
    static const ElementForm cursor = params(Callback(op_mouse_cursor), kCursorParams);
    register_form(id("mouse_cursor"), kCommand, &cursor);

    // The first callback runs a logic argument, the second runs none: a bare command switches to
    // the other state.
    static const ElementForm fullscreen_set =
        optional(Callback(op_fullscreen_set), Callback(op_fullscreen_toggle), kLogic);
    static const ElementForm fullscreen = leaf(Callback(op_fullscreen));
    register_form(id("fullscreen"), kCommand, &fullscreen_set);
    register_form(id("fullscreen"), kLogic, &fullscreen);

    static const ElementForm caption_set = single(Callback(op_caption_set), kText);
    static const ElementForm caption = leaf(Callback::of(&op_caption));
    static const ElementForm status_set = single(Callback(op_statusbar_set), kText);
    static const ElementForm status = leaf(Callback::of(&op_statusbar));
    register_form(id("caption"), kCommand, &caption_set);
    register_form(id("caption"), kText, &caption);
    register_form(id("statusbar"), kCommand, &status_set);
    register_form(id("statusbar"), kText, &status);
}

}  // namespace kv
