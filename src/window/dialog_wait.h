#pragma once
// How a dialog waits for its answer: the host shows it and returns at once,
// the message loop runs on (timer ticks keep sounds and sprites alive) until
// the answer arrives as a message, which the loop hands here. No dialog runs
// a loop of its own.
#include "platform/controls.h"
#include "platform/messages.h"

namespace kv {

// Brings the display up to date, shows the dialog over the active window and
// waits for its answer. A host that shows no dialog, and a program that
// ends meanwhile, give the dialog's default answer (Cancel but in a message
// box).
DialogAnswerMessage run_dialog(const DialogRequest& request);

// The message loop's part of a dialog's answer: the answer of the dialog
// that is waiting (any other is dropped).
void take_dialog_answer(const DialogAnswerMessage& answer);

}  // namespace kv
