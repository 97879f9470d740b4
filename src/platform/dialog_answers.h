#pragma once
// Answers of the dialogs that every backend gives alike.
#include <string>
#include <string_view>

#include "platform/controls.h"

namespace kv {

// The answer a dialog takes when nobody answers it: the message box's
// default button, Cancel for the others.
DialogAnswerMessage default_answer(const DialogRequest& request);

// A text of a dialog as a line on stderr quotes it: control bytes (a
// caption's escape sequence) become '?', so none reaches the terminal.
std::string quoted_in_line(std::string_view text);

// The name of a button as the dialogs show it ("Yes").
const char* shown_button_name(DialogButton button);

}  // namespace kv
