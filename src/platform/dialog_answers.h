#pragma once
// Answers of the dialogs that every backend gives alike.
#include "platform/controls.h"

namespace kv {

// The answer a dialog takes when nobody answers it: the message box's
// default button, Cancel for the others.
DialogAnswerMessage default_answer(const DialogRequest& request);

// The name of a button as the dialogs show it ("Yes").
const char* shown_button_name(DialogButton button);

}  // namespace kv
