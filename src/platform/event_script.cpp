/*
 * Turns the text of an events file into a sorted list of scripted events, and turns single
 * messages and joystick readings back into such lines. The parser cuts a line into words, builds
 * one event from them and gives up at the first bad line. Only when the whole list stands in tick
 * order does a second pass fill in the held modifiers and mouse buttons, because these depend on
 * what came earlier in time. Parser and writer share one table of button words, so an answer line
 * that was written reads back as the same button.
 */
#include "platform/event_script.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "platform/key_names.h"
#include "platform/quoted_bytes.h"

namespace kv {

namespace {

constexpr const char* kKnown = "known: quit, close, key, char, charcode, mouse, joystick, answer";

// The order is tied to DialogButton, whose values start at 1: entry 0 is value 1. Both the parser
// and button_name count on this.
constexpr const char* kButtonNames[] = {"ok", "cancel", "abort", "retry", "ignore", "yes", "no"};

// A fixed ASCII set, so the split depends neither on the locale nor on the sign of char; bytes of
// UTF-8 letters are never blanks.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The words of a line, one at a time, without copying it.
struct Words {
    std::string_view line;
    // Stands just behind the last word handed out, on the blank that ended it or at the line's
    // end. The parser takes the free text of char and answer lines from here.
    size_t at = 0;

    // Returns an empty view once the line is used up, and callers take that as a missing word.
    // Further calls stay at the end and return empty again.
    std::string_view next() {
        while (at < line.size() && is_blank(line[at]))
            ++at;
        const size_t start = at;
        while (at < line.size() && !is_blank(line[at]))
            ++at;
        return line.substr(start, at - start);
    }
};

// The number must fill the whole word: "12x", "+5" and a value too large for the type are refused,
// and so is "-1" for an unsigned type. `out` may already be changed when "12x" fails, so use it
// only after true.
template <class Number>
bool number_of(std::string_view word, Number& out) {
    const char* end = word.data() + word.size();
    const auto [stop, problem] = std::from_chars(word.data(), end, out);
    return !word.empty() && problem == std::errc{} && stop == end;
}

// A word of a bad line as an error message quotes it (platform/quoted_bytes.h).
std::string quoted(std::string_view word) {
    return quoted_bytes(word);
}

// Fills in what follows from the events before each one: the modifiers held
// after a key event and the buttons held at a mouse event.
void add_held_state(std::vector<ScriptedEvent>& events) {
    // Expects the events in tick order and starts with nothing held. A key event is entered before
    // the modifiers are read, so pressing shift reports shift as held, and releasing it reports it
    // as free unless the right one is still down.
    std::array<bool, 256> down{};
    bool left = false, right = false;
    for (ScriptedEvent& e : events) {
        if (auto* key = std::get_if<KeyMessage>(&e.message)) {
            down[code_of(key->key)] = key->down;
            key->held.shift = down[code_of(Key::shift)] || down[code_of(Key::right_shift)];
            key->held.ctrl = down[code_of(Key::ctrl)] || down[code_of(Key::right_ctrl)];
            key->held.alt = down[code_of(Key::alt)] || down[code_of(Key::right_alt)];
        } else if (auto* mouse = std::get_if<MouseMessage>(&e.message)) {
            // A double click counts as a press, so its button stays held until a release. The
            // release itself already reports its button as up.
            bool held = mouse->action != MouseAction::release;
            if (mouse->button == MouseButton::left) left = held;
            if (mouse->button == MouseButton::right) right = held;
            mouse->left_held = left;
            mouse->right_held = right;
        }
    }
}

}  // namespace

std::string_view button_name(DialogButton button) {
    // A value of 0 wraps round to a huge index, fails the range test and gives "cancel", as does a
    // value past the table.
    const auto i = static_cast<size_t>(button) - 1;
    return i < std::size(kButtonNames) ? kButtonNames[i] : "cancel";
}

char32_t next_scripted_char(const std::string& chars, size_t& at) {
    // A sequence is at most four bytes long: only those are handed on.
    const auto* s = reinterpret_cast<const uint8_t*>(chars.data() + at);
    // Cutting the rest to four bytes also keeps the length within int32_t, however long the text
    // is.
    const auto length = static_cast<int32_t>(std::min<size_t>(chars.size() - at, 4));
    int32_t i = 0;
    UChar32 c;
    // Moves `i` by at least one byte even on a bad sequence, where it sets `c` negative, so a loop
    // over the text always ends. The bytes C3 A9 give U+00E9 and move `at` by 2; a lone FF gives
    // U+FFFD and moves it by 1.
    U8_NEXT(s, i, length, c);
    at += static_cast<size_t>(i);
    // A 0 byte is no character a keyboard types (and charcode refuses it).
    return c <= 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

Result<std::vector<ScriptedEvent>> parse_event_script(const std::string& text) {
    std::vector<ScriptedEvent> events;
    const std::string_view all = text;
    size_t line_start = 0;
    // Blank and comment lines are counted too, so the number in an error is the line an editor
    // shows. A newline at the very end starts no further line.
    for (int number = 1; line_start < all.size(); ++number) {
        size_t line_end = all.find('\n', line_start);
        if (line_end == std::string_view::npos) line_end = all.size();
        std::string_view line = all.substr(line_start, line_end - line_start);
        // For a last line without a newline this goes one past the size, which ends the loop.
        line_start = line_end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        Words words{line};
        const std::string_view tick_word = words.next();
        // '#' is looked for only at the start of the first word; "5 quit # end" is an error for
        // its extra word.
        if (tick_word.empty() || tick_word[0] == '#') continue;
        auto fail = [&](const std::string& why) {
            return failure(std::to_string(number) + ": " + why);
        };
        uint64_t tick = 0;
        if (!number_of(tick_word, tick))
            return fail("expected a tick number, found " + quoted(tick_word));
        const std::string_view event = words.next();
        if (event.empty()) return fail("expected an event after the tick");
        if (event == "char") {
            // The text is the rest of the line after one blank, blanks kept.
            std::string_view rest = line.substr(words.at);
            if (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
            if (rest.empty()) return fail("char needs a text");
            events.push_back({tick, CharMessage{}, std::string(rest), std::nullopt});
            // Leaves before the check for extra words below, since the text may hold blanks.
            continue;
        }
        ScriptedEvent scripted{tick, {}, {}, std::nullopt};
        if (event == "answer") {
            // An answer for the next dialog that opens: a button, or a text
            // or file name (the rest of the line after one blank).
            const std::string_view what = words.next();
            DialogAnswerMessage answer;
            if (what == "text" || what == "file") {
                std::string_view rest = line.substr(words.at);
                if (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
                // An empty text is a valid answer, OK with nothing typed, while a file answer must
                // name something.
                if (what == "file" && rest.empty()) return fail("answer file needs a name");
                answer.kind = what == "text" ? AnswerKind::text : AnswerKind::file;
                answer.button = DialogButton::ok;
                answer.text = std::string(rest);
                events.push_back({tick, std::move(answer), {}, std::nullopt});
                continue;
            }
            const auto* found = std::find(std::begin(kButtonNames), std::end(kButtonNames), what);
            if (found == std::end(kButtonNames))
                return fail("answer needs a button (ok, cancel, abort, retry, ignore, yes, no), "
                            "text TEXT or file NAME");
            // "yes" is at index 5 and becomes value 6, the reverse of what button_name does.
            answer.button = static_cast<DialogButton>(found - std::begin(kButtonNames) + 1);
            scripted.message = std::move(answer);
        } else if (event == "charcode") {
            int32_t code = 0;
            // Surrogate codes such as 55296 pass this range; event_line writes them as charcode
            // too, so they survive a round trip.
            if (!number_of(words.next(), code) || code < 1 || code > 0x10FFFF)
                return fail("charcode needs a character code 1 ... 1114111");
            scripted.message = CharMessage{static_cast<char32_t>(code)};
        } else if (event == "quit") {
            scripted.message = QuitMessage{};
        } else if (event == "close") {
            scripted.message = CloseMessage{};
        } else if (event == "key") {
            // The two are initialised from left to right, which makes the first word the direction
            // and the second the key.
            const std::string_view how = words.next(), name = words.next();
            if (how != "down" && how != "up") return fail("key needs down or up");
            std::optional<Key> key = key_of_name(name);
            if (!key || *key == Key::none)
                return fail("unknown key " + quoted(name) +
                            " (a name such as a, digit5, f1, rshift, or a code 1 ... 255)");
            scripted.message = KeyMessage{*key, how == "down", {}};
        } else if (event == "mouse") {
            const std::string_view how = words.next();
            MouseMessage mouse;
            if (how == "move") {
                mouse.action = MouseAction::move;
            } else if (how == "press" || how == "release" || how == "dclick") {
                mouse.action = how == "press"     ? MouseAction::press
                               : how == "release" ? MouseAction::release
                                                  : MouseAction::double_click;
                const std::string_view button = words.next();
                if (button != "left" && button != "right")
                    return fail("mouse " + std::string(how) + " needs left or right");
                mouse.button = button == "left" ? MouseButton::left : MouseButton::right;
            } else {
                return fail("mouse needs move, press, release or dclick");
            }
            // The short-circuit order matters: X must be taken from the line before Y.
            if (!number_of(words.next(), mouse.x) || !number_of(words.next(), mouse.y))
                return fail("mouse " + std::string(how) + " needs X and Y pixels");
            scripted.message = mouse;
        } else if (event == "joystick") {
            ScriptedJoystick joystick;
            if (!number_of(words.next(), joystick.number) || joystick.number < 0 ||
                joystick.number > 3)
                return fail("joystick needs a joystick number 0 ... 3");
            // Taken ahead to tell "none" from a reading; if it is not "none", it is the X value
            // and the loop below uses it for axis 0.
            const std::string_view first = words.next();
            if (first != "none") {
                JoystickReading reading;
                for (int i = 0; i < 3; ++i) {
                    int32_t raw = -1;
                    if (!number_of(i == 0 ? first : words.next(), raw) || raw < 0 || raw > 65535)
                        return fail("joystick needs X Y Z 0 ... 65535 and BUTTONS 0 ... 15, or none");
                    // The axis gets the full range 0 ... 65535, the same one joystick_event_line
                    // limits positions to.
                    reading.axes[i] = {0, 65535, raw};
                }
                int32_t buttons = -1;
                if (!number_of(words.next(), buttons) || buttons < 0 || buttons > 15)
                    return fail("joystick needs X Y Z 0 ... 65535 and BUTTONS 0 ... 15, or none");
                reading.buttons = static_cast<uint8_t>(buttons);
                joystick.reading = reading;
            }
            scripted.joystick = joystick;
        } else {
            return fail("unknown event " + quoted(event) + " (" + kKnown + ")");
        }
        // Reached only by events with a fixed number of words, so anything left over is an error,
        // as in "3 joystick 0 none 5".
        const std::string_view extra = words.next();
        if (!extra.empty())
            return fail("unexpected " + quoted(extra) + " after " + std::string(event));
        events.push_back(std::move(scripted));
    }
    // Lines may come in any tick order. Stability keeps file order within a tick, so a shift press
    // written before a letter at the same tick still comes first.
    std::stable_sort(
        events.begin(), events.end(),
        [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.tick < b.tick; });
    // Must follow the sort: run on file order, it would take a modifier from a line whose tick is
    // later.
    add_held_state(events);
    return events;
}

// A position outside the range is clamped, 70000 to 65535. An axis whose range spans at most two
// values, such as 0 ... 0, counts as lacking and is written as 32767; the span is computed in 64
// bits so that extreme limits cannot overflow.
std::string joystick_event_line(uint64_t tick, int number,
                                const std::optional<JoystickReading>& reading) {
    std::string line = std::to_string(tick) + " joystick " + std::to_string(number);
    if (!reading) return line + " none";
    // An axis the joystick lacks is written centred, which reads as 0 too.
    for (const JoystickAxis& a : reading->axes)
        line += " " + std::to_string(int64_t{a.maximum} - a.minimum + 1 <= 2
                                         ? 32767
                                         : std::clamp(a.position, 0, 65535));
    // Keeps the four buttons the parser accepts: 19 (binary 10011) is written as 3.
    return line + " " + std::to_string(reading->buttons & 15);
}

std::string event_line(uint64_t tick, const Message& message) {
    std::string line = std::to_string(tick) + " ";
    if (is<QuitMessage>(message)) return line + "quit";
    if (is<CloseMessage>(message)) return line + "close";
    if (const auto* key = std::get_if<KeyMessage>(&message))
        return line + "key " + (key->down ? "down " : "up ") + name_of_key(key->key);
    if (const auto* c = std::get_if<CharMessage>(&message)) {
        // Control characters and blanks, which a line cannot show (or an
        // editor may trim), are written by their code.
        char bytes[4];
        // Staying 0 is the sign that no character was encoded. Codes up to the blank and 0x7F skip
        // the encoding, and a surrogate sets `error`: 13 becomes "charcode 13", 65 becomes "char
        // A".
        int32_t n = 0;
        UBool error = false;
        if (c->code > ' ' && c->code != 0x7F)
            U8_APPEND(reinterpret_cast<uint8_t*>(bytes), n, 4, static_cast<UChar32>(c->code),
                      error);
        if (n == 0 || error) return line + "charcode " + std::to_string(c->code);
        return line + "char " + std::string(bytes, static_cast<size_t>(n));
    }
    if (const auto* answer = std::get_if<DialogAnswerMessage>(&message)) {
        if (answer->kind == AnswerKind::button)
            return line + "answer " + std::string(button_name(answer->button));
        // A line holds no line break: one typed into the edit becomes a blank.
        std::string text = answer->text;
        // Without this, the rest of the text would be read back as a line of its own and most
        // likely fail as a bad tick.
        for (char& c : text)
            if (c == '\n' || c == '\r') c = ' ';
        return line + (answer->kind == AnswerKind::text ? "answer text " : "answer file ") + text;
    }
    if (const auto* mouse = std::get_if<MouseMessage>(&message)) {
        // The line format has no way to say that a position is on the frame, so such a message
        // gives the empty result.
        if (mouse->on_frame) return {};
        // Indexed by the value of MouseAction, so the words must keep the order of its
        // enumerators.
        static constexpr const char* kActions[] = {"move", "press", "release", "dclick"};
        line += std::string("mouse ") + kActions[static_cast<int>(mouse->action)];
        if (mouse->action != MouseAction::move)
            line += mouse->button == MouseButton::right ? " right" : " left";
        return line + " " + std::to_string(mouse->x) + " " + std::to_string(mouse->y);
    }
    return {};
}

}  // namespace kv
