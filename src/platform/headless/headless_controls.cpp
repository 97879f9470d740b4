/*
 * Answers a dialog at the moment it is shown. The next scripted answer is taken from the message
 * queue, checked against what the dialog can accept, and posted back to the same queue under the
 * dialog's number. A missing or unfitting answer is replaced by the default one and reported. An
 * answer that does not fit is used up all the same, so a later dialog does not meet it.
 */
#include "platform/headless/headless_controls.h"

#include <algorithm>
#include <string>

#include "platform/dialog_answers.h"
#include "platform/event_script.h"
#include "platform/problem_report.h"

namespace kv {

namespace {

const char* kind_name(DialogKind kind) {
    switch (kind) {
        case DialogKind::message_box: return "message box";
        case DialogKind::text_input: return "text dialog";
        case DialogKind::open_file: return "open dialog";
        case DialogKind::save_file: return "save dialog";
    }
    // Covers a value that no case names, so that the report still reads as a sentence.
    return "dialog";
}

// The answer as its line gave it, for the line that refuses it.
std::string shown_answer(const DialogAnswerMessage& a) {
    if (a.kind == AnswerKind::text) return "text " + a.text;
    if (a.kind == AnswerKind::file) return "file " + a.text;  // quoted by the caller
    return std::string(button_name(a.button));
}

// The proposed name in the proposed folder, as OK in a file dialog gives it.
std::string proposed_file(const DialogRequest& r) {
    std::string name = r.initial_directory;
    // A separator is added only where the folder lacks one: `C:\A` with `B` gives `C:\A\B`, while
    // `C:` gives `C:B` and an empty folder leaves the bare name.
    if (!name.empty() && name.back() != '\\' && name.back() != '/' && name.back() != ':')
        name += '\\';
    name += r.file_name;
    if (!r.default_extension.empty()) name += "." + r.default_extension;
    return name;
}

}  // namespace

std::optional<DialogAnswerMessage> fitting_answer(const DialogRequest& request,
                                                  const DialogAnswerMessage& given) {
    DialogAnswerMessage answer = given;
    switch (request.kind) {
        case DialogKind::message_box: {
            // The box's own set of buttons decides: a cancel answer fits only a box that shows
            // Cancel.
            const std::vector<DialogButton> buttons = buttons_of(request.buttons);
            if (given.kind != AnswerKind::button ||
                std::find(buttons.begin(), buttons.end(), given.button) == buttons.end())
                return std::nullopt;
            return answer;
        }
        case DialogKind::text_input:
            if (given.kind == AnswerKind::text) return answer;
            if (given.kind != AnswerKind::button) return std::nullopt;
            if (given.button == DialogButton::cancel) return answer;
            if (given.button != DialogButton::ok) return std::nullopt;
            // OK is rewritten as a text answer, so for a text dialog a fitting answer is a button
            // only when it is Cancel.
            answer.kind = AnswerKind::text;
            answer.text = request.edit;
            return answer;
        case DialogKind::open_file:
        case DialogKind::save_file:
            if (given.kind == AnswerKind::file) return answer;
            if (given.kind != AnswerKind::button) return std::nullopt;
            if (given.button == DialogButton::cancel) return answer;
            if (given.button != DialogButton::ok || request.file_name.empty()) return std::nullopt;
            answer.kind = AnswerKind::file;
            answer.text = proposed_file(request);
            return answer;
    }
    return std::nullopt;
}

DialogId HeadlessControls::show_dialog(const DialogRequest& request, ControlHandle) {
    const std::optional<DialogAnswerMessage> queued = messages_.take_answer();
    std::optional<DialogAnswerMessage> answer;
    if (queued) answer = fitting_answer(request, *queued);
    if (!answer) {
        answer = default_answer(request);
        std::string why = queued ? "the answer " + quoted_in_line(shown_answer(*queued)) +
                                       " does not fit"
                                 : std::string("no answer is queued for");
        report_problem("kovra: tick " + std::to_string(messages_.ticks()) + ": " + why + " the " +
                       kind_name(request.kind) + " " + quoted_in_line(request.caption) + "; it takes " +
                       (request.kind == DialogKind::message_box ? "its default button, "
                                                                : "") +
                       shown_button_name(answer->button));
    }
    // The number is raised before use, so the first dialog is 1. The answer is only queued here,
    // which lets the caller learn the number from the return value before it takes the message
    // that carries it.
    answer->dialog = ++last_;
    messages_.post(std::move(*answer));
    return last_;
}

}  // namespace kv
