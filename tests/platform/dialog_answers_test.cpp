// The answers of an events file: how the lines read and are written again,
// and which dialog takes which answer on the headless host, with the
// default answer where none fits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dialog_answers.h"
#include "platform/event_script.h"
#include "platform/headless/headless_controls.h"
#include "platform/headless/headless_host.h"

namespace kv {
namespace {

TEST(DialogAnswers, AnswerLinesReadBackAsTheyAreWritten) {
    const std::string lines =
        "0 answer ok\n0 answer cancel\n1 answer abort\n1 answer retry\n1 answer ignore\n"
        "2 answer yes\n2 answer no\n3 answer text  two blanks kept\n3 answer text\n"
        "4 answer file C:\\data\\report one.txt\n";
    const Result<std::vector<ScriptedEvent>> parsed = parse_event_script(lines);
    ASSERT_TRUE(parsed) << parsed.error();
    std::string written;
    for (const ScriptedEvent& e : *parsed)
        written += event_line(e.tick, e.message) + "\n";
    // The empty text is written with its blank: the line reads back the same.
    EXPECT_EQ(written,
              "0 answer ok\n0 answer cancel\n1 answer abort\n1 answer retry\n1 answer ignore\n"
              "2 answer yes\n2 answer no\n3 answer text  two blanks kept\n3 answer text \n"
              "4 answer file C:\\data\\report one.txt\n");
    const auto& text = std::get<DialogAnswerMessage>((*parsed)[7].message);
    EXPECT_EQ(text.kind, AnswerKind::text);
    EXPECT_EQ(text.button, DialogButton::ok);
    EXPECT_EQ(text.text, " two blanks kept");
    EXPECT_EQ(std::get<DialogAnswerMessage>((*parsed)[5].message).button, DialogButton::yes);
    // A line break typed into a text cannot stand in a line: it is a blank.
    EXPECT_EQ(event_line(9, DialogAnswerMessage{0, AnswerKind::text, DialogButton::ok, "a\r\nb"}),
              "9 answer text a  b");

    for (const char* bad : {"1 answer", "1 answer maybe", "1 answer file", "1 answer yes no"}) {
        const Result<std::vector<ScriptedEvent>> refused = parse_event_script(bad);
        EXPECT_FALSE(refused) << bad;
    }
    EXPECT_EQ(parse_event_script("1 answer maybe").error(),
              "1: answer needs a button (ok, cancel, abort, retry, ignore, yes, no), text TEXT or "
              "file NAME");
}

DialogRequest box(ButtonSet set, int32_t default_button) {
    DialogRequest r;
    r.buttons = set;
    r.default_button = default_button;
    return r;
}

DialogRequest of_kind(DialogKind kind) {
    DialogRequest r;
    r.kind = kind;
    return r;
}

// Which answer a dialog makes of a given one; "-" where it does not fit.
TEST(DialogAnswers, EachDialogTakesTheAnswersThatFitIt) {
    using B = DialogButton;
    auto button = [](B b) { return DialogAnswerMessage{0, AnswerKind::button, b, ""}; };
    const DialogAnswerMessage text{0, AnswerKind::text, B::ok, "typed"};
    const DialogAnswerMessage file{0, AnswerKind::file, B::ok, "C:\\a.txt"};
    DialogRequest save = of_kind(DialogKind::save_file);
    save.initial_directory = "C:\\data";
    save.file_name = "report";
    save.default_extension = "txt";
    DialogRequest text_input = of_kind(DialogKind::text_input);
    text_input.edit = "proposed";
    struct Case {
        DialogRequest request;
        DialogAnswerMessage given;
        const char* expected;  // "button text" or "-"
    };
    const Case cases[] = {
        {box(ButtonSet::yes_no, 1), button(B::no), "No "},
        {box(ButtonSet::yes_no, 1), button(B::ok), "-"},
        {box(ButtonSet::abort_retry_ignore, 1), button(B::ignore), "Ignore "},
        {box(ButtonSet::ok, 1), text, "-"},
        {box(ButtonSet::ok_cancel, 1), file, "-"},
        {text_input, text, "OK typed"},
        {text_input, button(B::ok), "OK proposed"},
        {text_input, button(B::cancel), "Cancel "},
        {text_input, button(B::yes), "-"},
        {text_input, file, "-"},
        {save, file, "OK C:\\a.txt"},
        {save, button(B::ok), "OK C:\\data\\report.txt"},
        {save, button(B::cancel), "Cancel "},
        {save, text, "-"},
        {of_kind(DialogKind::open_file), button(B::ok), "-"},  // no name proposed
    };
    for (const Case& c : cases) {
        const std::optional<DialogAnswerMessage> got = fitting_answer(c.request, c.given);
        const std::string shown =
            got ? std::string(shown_button_name(got->button)) + " " + got->text : "-";
        EXPECT_EQ(shown, c.expected) << static_cast<int>(c.request.kind) << " "
                                     << event_line(0, c.given);
    }
}

// The default button is the set's button at the default's place; the text
// and file dialogs default to Cancel.
TEST(DialogAnswers, TheDefaultAnswerIsTheDefaultButtonOrCancel) {
    EXPECT_EQ(default_answer(box(ButtonSet::yes_no, 2)).button, DialogButton::no);
    EXPECT_EQ(default_answer(box(ButtonSet::yes_no_cancel, 3)).button, DialogButton::cancel);
    EXPECT_EQ(default_answer(box(ButtonSet::retry_cancel, 1)).button, DialogButton::retry);
    EXPECT_EQ(default_answer(box(ButtonSet::ok, 1)).button, DialogButton::ok);
    EXPECT_EQ(default_answer(of_kind(DialogKind::text_input)).button, DialogButton::cancel);
    EXPECT_EQ(default_answer(of_kind(DialogKind::open_file)).button, DialogButton::cancel);
}

// An answer waits for its tick, then for the next dialog; the dialog's
// answer arrives as a message with the dialog's id before the next tick.
TEST(DialogAnswers, AScriptedAnswerWaitsForItsTickAndArrivesAsAMessage) {
    HeadlessOptions options;
    options.events = *parse_event_script("2 answer yes\n2 answer text Ada\n");
    HeadlessClock clock(options);
    HeadlessMessages queue(clock, options);
    HeadlessControls controls(queue);
    queue.start_timer(55);

    auto answer_of = [&](const DialogRequest& r) {
        const DialogId id = controls.show_dialog(r, 0);
        Message m;
        while (queue.next(m, true))
            if (const auto* a = std::get_if<DialogAnswerMessage>(&m)) {
                EXPECT_EQ(a->dialog, id);
                return *a;
            }
        return DialogAnswerMessage{};
    };
    // Tick 0: the answers of tick 2 are not there yet; the box takes its default.
    testing::internal::CaptureStderr();
    EXPECT_EQ(answer_of(box(ButtonSet::yes_no, 2)).button, DialogButton::no);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "kovra: tick 0: no answer is queued for the message box \"\"; it takes its default "
              "button, No\n");
    // A caption's control bytes never reach the terminal.
    DialogRequest escaping = of_kind(DialogKind::text_input);
    escaping.caption = "a\x1b[2Jb";
    testing::internal::CaptureStderr();
    EXPECT_EQ(answer_of(escaping).button, DialogButton::cancel);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "kovra: tick 0: no answer is queued for the text dialog \"a?[2Jb\"; it takes "
              "Cancel\n");
    Message m;
    while (queue.ticks() < 2)
        queue.next(m, true);
    EXPECT_EQ(answer_of(box(ButtonSet::yes_no, 2)).button, DialogButton::yes);
    const DialogAnswerMessage typed = answer_of(of_kind(DialogKind::text_input));
    EXPECT_EQ(typed.kind, AnswerKind::text);
    EXPECT_EQ(typed.text, "Ada");
}

}  // namespace
}  // namespace kv
