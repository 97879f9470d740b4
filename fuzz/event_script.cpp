// Fuzzes the events file reader of headless runs (an events file may come
// from anywhere: a recording, a hand-made script, a damaged copy).
// Input: the file's bytes.
// Checks that a refused file's reason is printable ASCII only (a bad line is
// quoted with its other bytes escaped, so no control byte reaches a
// terminal), and that every event of an accepted file, written as a line the
// way a recording writes it, reads back as the same event (a char line as
// one line per character, a joystick line as the joystick's state, an answer
// as the same answer).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "platform/event_script.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// The one event a written line reads back as.
kv::ScriptedEvent read_back(const std::string& line) {
    const kv::Result<std::vector<kv::ScriptedEvent>> again = kv::parse_event_script(line + "\n");
    check(again.ok() && again->size() == 1);
    return (*again)[0];
}

char32_t only_char(const kv::ScriptedEvent& e) {
    if (e.chars.empty()) return std::get<kv::CharMessage>(e.message).code;
    size_t at = 0;
    const char32_t c = kv::next_scripted_char(e.chars, at);
    check(at == e.chars.size());
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const kv::Result<std::vector<kv::ScriptedEvent>> events = kv::parse_event_script(bytes);
    if (!events.ok()) {
        for (const char c : events.error())
            check(c >= 0x20 && c < 0x7F);
        return 0;
    }
    uint64_t last_tick = 0;
    for (const kv::ScriptedEvent& e : *events) {
        check(e.tick >= last_tick);  // sorted
        last_tick = e.tick;
        if (!e.chars.empty()) {
            for (size_t at = 0; at < e.chars.size();) {
                const char32_t c = kv::next_scripted_char(e.chars, at);
                check(at <= e.chars.size());
                const kv::ScriptedEvent back =
                    read_back(kv::event_line(e.tick, kv::CharMessage{c}));
                check(back.tick == e.tick && only_char(back) == c);
            }
            continue;
        }
        if (e.joystick) {
            const kv::ScriptedEvent back =
                read_back(kv::joystick_event_line(e.tick, e.joystick->number, e.joystick->reading));
            check(back.tick == e.tick && back.joystick && back.joystick->number == e.joystick->number);
            check(back.joystick->reading.has_value() == e.joystick->reading.has_value());
            if (e.joystick->reading) {
                const kv::JoystickReading &a = *e.joystick->reading, &b = *back.joystick->reading;
                for (int i = 0; i < 3; ++i)
                    check(a.axes[i].position == b.axes[i].position &&
                          a.axes[i].minimum == b.axes[i].minimum &&
                          a.axes[i].maximum == b.axes[i].maximum);
                check(a.buttons == b.buttons);
            }
            continue;
        }
        const std::string line = kv::event_line(e.tick, e.message);
        check(!line.empty());
        const kv::ScriptedEvent back = read_back(line);
        check(back.tick == e.tick && back.message.index() == e.message.index());
        if (const auto* key = std::get_if<kv::KeyMessage>(&e.message)) {
            const auto& k = std::get<kv::KeyMessage>(back.message);
            check(k.key == key->key && k.down == key->down);
        } else if (const auto* mouse = std::get_if<kv::MouseMessage>(&e.message)) {
            const auto& m = std::get<kv::MouseMessage>(back.message);
            check(m.action == mouse->action && m.button == mouse->button && m.x == mouse->x &&
                  m.y == mouse->y);
        } else if (const auto* c = std::get_if<kv::CharMessage>(&e.message)) {
            check(only_char(back) == c->code);
        } else if (const auto* answer = std::get_if<kv::DialogAnswerMessage>(&e.message)) {
            // A line break in an answer's text is written as a blank.
            std::string text = answer->text;
            for (char& ch : text)
                if (ch == '\r' || ch == '\n') ch = ' ';
            const auto& a = std::get<kv::DialogAnswerMessage>(back.message);
            check(a.kind == answer->kind && a.button == answer->button && a.text == text);
        }
    }
    return 0;
}
