#include "platform/event_script.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <sstream>

#include "platform/key_names.h"

namespace kv {

namespace {

constexpr const char* kKnown = "known: quit, close, key, char, charcode, mouse";

bool read_number(std::istringstream& words, int32_t& out) {
    std::string word;
    if (!(words >> word)) return false;
    const char* end = word.data() + word.size();
    const auto [stop, problem] = std::from_chars(word.data(), end, out);
    return problem == std::errc{} && stop == end;
}

std::vector<char32_t> code_points(const std::string& utf8) {
    std::vector<char32_t> out;
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    const int32_t length = static_cast<int32_t>(utf8.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        out.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
    }
    return out;
}

// Fills in what follows from the events before each one: the modifiers held
// after a key event and the buttons held at a mouse event.
void add_held_state(std::vector<ScriptedEvent>& events) {
    std::array<bool, 256> down{};
    bool left = false, right = false;
    for (ScriptedEvent& e : events) {
        if (auto* key = std::get_if<KeyMessage>(&e.message)) {
            down[code_of(key->key)] = key->down;
            key->held.shift = down[code_of(Key::shift)] || down[code_of(Key::right_shift)];
            key->held.ctrl = down[code_of(Key::ctrl)] || down[code_of(Key::right_ctrl)];
            key->held.alt = down[code_of(Key::alt)] || down[code_of(Key::right_alt)];
        } else if (auto* mouse = std::get_if<MouseMessage>(&e.message)) {
            bool held = mouse->action != MouseAction::release;
            if (mouse->button == MouseButton::left) left = held;
            if (mouse->button == MouseButton::right) right = held;
            mouse->left_held = left;
            mouse->right_held = right;
        }
    }
}

}  // namespace

Result<std::vector<ScriptedEvent>> parse_event_script(const std::string& text) {
    std::vector<ScriptedEvent> events;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string tick_word, event;
        if (!(words >> tick_word) || tick_word[0] == '#') continue;
        auto fail = [&](const std::string& why) {
            return failure(std::to_string(number) + ": " + why);
        };
        uint64_t tick = 0;
        const char* end = tick_word.data() + tick_word.size();
        const auto [stop, problem] = std::from_chars(tick_word.data(), end, tick);
        if (problem != std::errc{} || stop != end)
            return fail("expected a tick number, found '" + tick_word + "'");
        if (!(words >> event)) return fail("expected an event after the tick");
        if (event == "char") {
            // The text is the rest of the line after one blank, blanks kept.
            std::string rest;
            std::getline(words, rest);
            if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
            if (rest.empty()) return fail("char needs a text");
            for (char32_t c : code_points(rest))
                events.push_back({tick, CharMessage{c}});
            continue;
        }
        ScriptedEvent scripted{tick, {}};
        if (event == "charcode") {
            int32_t code = 0;
            if (!read_number(words, code) || code < 1 || code > 0x10FFFF)
                return fail("charcode needs a character code 1 ... 1114111");
            scripted.message = CharMessage{static_cast<char32_t>(code)};
        } else if (event == "quit") {
            scripted.message = QuitMessage{};
        } else if (event == "close") {
            scripted.message = CloseMessage{};
        } else if (event == "key") {
            std::string how, name;
            words >> how >> name;
            if (how != "down" && how != "up") return fail("key needs down or up");
            std::optional<Key> key = key_of_name(name);
            if (!key || *key == Key::none)
                return fail("unknown key '" + name +
                            "' (a name such as a, f1, rshift, or a code 1 ... 255)");
            scripted.message = KeyMessage{*key, how == "down", {}};
        } else if (event == "mouse") {
            std::string how;
            words >> how;
            MouseMessage mouse;
            if (how == "move") {
                mouse.action = MouseAction::move;
            } else if (how == "press" || how == "release" || how == "dclick") {
                mouse.action = how == "press"     ? MouseAction::press
                               : how == "release" ? MouseAction::release
                                                  : MouseAction::double_click;
                std::string button;
                words >> button;
                if (button != "left" && button != "right")
                    return fail("mouse " + how + " needs left or right");
                mouse.button = button == "left" ? MouseButton::left : MouseButton::right;
            } else {
                return fail("mouse needs move, press, release or dclick");
            }
            if (!read_number(words, mouse.x) || !read_number(words, mouse.y))
                return fail("mouse " + how + " needs X and Y pixels");
            scripted.message = mouse;
        } else {
            return fail("unknown event '" + event + "' (" + kKnown + ")");
        }
        std::string extra;
        if (words >> extra) return fail("unexpected '" + extra + "' after " + event);
        events.push_back(scripted);
    }
    std::stable_sort(
        events.begin(), events.end(),
        [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.tick < b.tick; });
    add_held_state(events);
    return events;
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
        int32_t n = 0;
        UBool error = false;
        if (c->code > ' ' && c->code != 0x7F)
            U8_APPEND(reinterpret_cast<uint8_t*>(bytes), n, 4, static_cast<UChar32>(c->code),
                      error);
        if (n == 0 || error) return line + "charcode " + std::to_string(c->code);
        return line + "char " + std::string(bytes, static_cast<size_t>(n));
    }
    if (const auto* mouse = std::get_if<MouseMessage>(&message)) {
        if (mouse->on_frame) return {};
        static constexpr const char* kActions[] = {"move", "press", "release", "dclick"};
        line += std::string("mouse ") + kActions[static_cast<int>(mouse->action)];
        if (mouse->action != MouseAction::move)
            line += mouse->button == MouseButton::right ? " right" : " left";
        return line + " " + std::to_string(mouse->x) + " " + std::to_string(mouse->y);
    }
    return {};
}

}  // namespace kv
