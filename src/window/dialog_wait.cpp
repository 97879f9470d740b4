#include "window/dialog_wait.h"

#include <optional>

#include "core/services.h"
#include "platform/dialog_answers.h"
#include "platform/host.h"
#include "window/message_loop.h"

namespace kv {

namespace {

// The dialog that waits for its answer (0: none) and the answer once it came.
DialogId waiting = 0;
std::optional<DialogAnswerMessage> answered;

}  // namespace

DialogAnswerMessage run_dialog(const DialogRequest& request) {
    services().redraw();
    Controls& controls = host().controls;
    // Window elements own their dialogs by their window; the main window
    // (0) is the only window yet.
    const DialogId shown = controls.show_dialog(request, 0);
    if (!shown) return default_answer(request);
    waiting = shown;
    answered.reset();
    const WaitEnd end = wait_until([] { return answered.has_value(); }, kNoWaitRules);
    waiting = 0;
    if (end != WaitEnd::met) {
        controls.close_dialog(shown);
        return default_answer(request);
    }
    DialogAnswerMessage answer = std::move(*answered);
    answered.reset();
    return answer;
}

void take_dialog_answer(const DialogAnswerMessage& answer) {
    if (waiting && answer.dialog == waiting && !answered) answered = answer;
}

}  // namespace kv
