/*
 * Works out dialog answers and display texts from the arguments alone, keeping no state between
 * calls.
 */
#include "platform/dialog_answers.h"

#include <algorithm>
#include <iterator>

namespace kv {

DialogAnswerMessage default_answer(const DialogRequest& request) {
    DialogAnswerMessage answer;
    if (request.kind == DialogKind::message_box) {
        const std::vector<DialogButton> buttons = buttons_of(request.buttons);
        const auto n = static_cast<int32_t>(buttons.size());
        // The default counts from 1 and is clamped: with three buttons, 0 picks the first and 9
        // the last.
        answer.button = buttons[static_cast<size_t>(std::clamp(request.default_button, 1, n) - 1)];
    }
    return answer;
}

std::string quoted_in_line(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        // Without the cast, bytes of 0x80 and up could compare as negative and turn UTF-8 letters
        // into '?'.
        const auto b = static_cast<unsigned char>(c);
        out += b < 0x20 || b == 0x7F ? '?' : c;
    }
    return out + "\"";
}

const char* shown_button_name(DialogButton button) {
    static constexpr const char* kNames[] = {"OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};
    const auto i = static_cast<size_t>(button) - 1;
    return i < std::size(kNames) ? kNames[i] : "Cancel";
}

}  // namespace kv
