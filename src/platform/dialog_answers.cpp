#include "platform/dialog_answers.h"

#include <algorithm>
#include <iterator>

namespace kv {

DialogAnswerMessage default_answer(const DialogRequest& request) {
    DialogAnswerMessage answer;
    if (request.kind == DialogKind::message_box) {
        const std::vector<DialogButton> buttons = buttons_of(request.buttons);
        const auto n = static_cast<int32_t>(buttons.size());
        answer.button = buttons[static_cast<size_t>(std::clamp(request.default_button, 1, n) - 1)];
    }
    return answer;
}

const char* shown_button_name(DialogButton button) {
    static constexpr const char* kNames[] = {"OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};
    const auto i = static_cast<size_t>(button) - 1;
    return i < std::size(kNames) ? kNames[i] : "Cancel";
}

}  // namespace kv
