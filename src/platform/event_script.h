#pragma once
// Scripted events for headless runs: a text file of lines "TICK EVENT [ARGS]".
// Blank lines and lines starting with '#' are ignored. TICK counts timer ticks
// from the start of the program (0 = before the first tick). Events:
//   quit                          the program is to end
//   close                         the main window's close box
//   key down KEY, key up KEY      KEY: a name (a, digit5, f1, rshift ...) or a
//                                 code 1 ... 255 (a number is always a code)
//   char TEXT                     each character of TEXT (the rest of the line
//                                 after one blank, UTF-8), one message each
//   charcode N                    the character with Unicode code N (for
//                                 control characters such as 13, Enter's)
//   mouse move X Y                X, Y: client pixels, (0, 0) at the top left
//   mouse press|release|dclick BUTTON X Y    BUTTON: left or right
//   joystick N X Y Z BUTTONS      joystick N (0 ... 3) answers from this tick
//                                 with raw axes X, Y, Z (0 ... 65535) and
//                                 BUTTONS (0 ... 15: 1 button 1 ... 8 button 4)
//   joystick N none               joystick N is unplugged
//                                 (a joystick without a line yet is missing)
//   answer BUTTON                 an answer for the next dialog that opens
//                                 from this tick on: ok, cancel, abort,
//                                 retry, ignore, yes or no
//   answer text TEXT              OK in the text input dialog, with TEXT
//   answer file NAME              OK in a file dialog, with NAME chosen
//                                 (a Windows-style name)
// Answers wait in their order for the dialogs (they are no input of a
// tick: the headless queue keeps them apart, headless_host.h).
// The modifiers held with a key and the buttons held with a mouse event
// follow from the events before it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/joysticks.h"
#include "platform/messages.h"
#include "platform/result.h"

namespace kv {

// What a joystick line says: joystick `number` answers with `reading` from
// its tick on, or (without one) is missing.
struct ScriptedJoystick {
    int number = 0;
    std::optional<JoystickReading> reading;
};

struct ScriptedEvent {
    uint64_t tick = 0;
    Message message;
    // A char line keeps its text here (UTF-8, as the line gave it): it stands
    // for one character message per character, in order, and `message` is
    // then unused. Empty for every other event.
    std::string chars;
    // A joystick line is no message: it sets what the headless joysticks
    // answer (`message` is then unused).
    std::optional<ScriptedJoystick> joystick;
};

// The word of an answer line for a button ("yes").
std::string_view button_name(DialogButton button);

// The character of `chars` at byte `at` (U+FFFD for a bad sequence or a 0 byte); `at`
// moves past it. Only while `at` < chars.size().
char32_t next_scripted_char(const std::string& chars, size_t& at);

// The events sorted by tick (stable), or "LINE: reason" for the first bad line
// (what it quotes of the line shows bytes outside printable ASCII as \xNN).
Result<std::vector<ScriptedEvent>> parse_event_script(const std::string& text);

// One line of an events file for `message` at `tick` (no newline); empty
// for messages an events file does not hold (timer ticks).
std::string event_line(uint64_t tick, const Message& message);

// The line of joystick `number` answering with `reading` (raw axes 0 ...
// 65535; others are limited to that range, an axis without a range is
// written centred), or missing without one.
std::string joystick_event_line(uint64_t tick, int number,
                                const std::optional<JoystickReading>& reading);

}  // namespace kv
