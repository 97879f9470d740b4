/*
 * Runs the dialogs a program opens: a message box, a text input and the choice of a file to open
 * or save. The dialog operations read their operands in order as bytes of the program's code page,
 * fill a DialogRequest with UTF-8 texts for the host and wait in run_dialog. The message box gives
 * the number of its button; the others give a text, which is empty unless the answer is OK and of
 * the expected kind. register_dialog_elements ties the operations to their element IDs.
 */
#include "window/dialog_elements.h"

#include <string>

#include "core/catalogue.h"
#include "core/element_form.h"
#include "core/exec.h"
#include "library/file_names.h"
#include "library/integer_operand.h"
#include "library/text.h"
#include "platform/dialog_answers.h"
#include "platform/host.h"
#include "platform/problem_report.h"
#include "process/code_page.h"
#include "process/language.h"
#include "window/dialog_setup.h"
#include "window/dialog_wait.h"

namespace kv {

namespace {

// Runs the next operand and brings it into int64_t. Like text_operand it moves on in the program,
// so the calls have to follow the order of the parameter tables below.
int64_t integer() {
    return integer_operand64(static_cast<double>(run_number()));
}

// Runs the next operand and copies its bytes out, since the view belongs to the local handle and
// would dangle after the return.
std::string text_operand() {
    TextHandle text;
    run_value(text);
    return std::string(text.view());
}

// A text of the program for the host, and back (UTF-8 there).
std::string for_host(std::string_view text) {
    return host_name(text);
}

// One of the runtime's own texts in the current language, for the host.
std::string own_text(const char* text) {
    return to_utf8(text, kCodePageTexts);
}

// --- the message box ------------------------------------------------------------

long double op_dialog_box() {
    // One statement for each operand fixes the order of evaluation, which C++ leaves open among
    // the arguments of one call. The icon is read before the buttons, as in kBoxParams, while
    // message_box_setup takes the buttons first; swapping the two would still compile.
    const std::string caption = text_operand();
    const std::string message = text_operand();
    const int64_t icon = integer();
    const int64_t buttons = integer();
    const int64_t default_button = integer();
    const MessageBoxSetup setup = message_box_setup(caption, buttons, icon, default_button);
    DialogRequest request;
    request.kind = DialogKind::message_box;
    request.caption = for_host(setup.caption);
    request.text = for_host(message);
    request.buttons = setup.buttons;
    request.icon = setup.icon;
    request.default_button = setup.default_button;
    return static_cast<int>(run_dialog(request).button);
}

// The command form shows the same box and drops the button number.
void op_dialog_box_command() {
    op_dialog_box();
}

// --- the text input dialog ------------------------------------------------------

void op_dialog_text(TextHandle& result) {
    DialogRequest request;
    request.kind = DialogKind::text_input;
    request.caption = for_host(text_operand());
    // request.lines has to have as many entries as kTextParams has line operands (three), or the
    // edit text would be read from the wrong operand.
    for (std::string& line : request.lines)
        line = for_host(text_operand());
    request.edit = for_host(text_operand());
    request.cancel_text = own_text(current_language_row().cancel);
    const DialogAnswerMessage answer = run_dialog(request);
    if (answer.button == DialogButton::ok && answer.kind == AnswerKind::text)
        result.set_bytes(text_of_host_name(answer.text));
    else
        result.make_empty();
}

// --- the open and save dialogs --------------------------------------------------

// The chosen name as the program gets it: the full path, with the default
// extension where the name has none; empty when it names nothing on this
// file system (a drive that is missing, a place outside the sandbox).
std::string chosen_file(const std::string& answered, const std::string& default_extension) {
    std::string name = answered;
    // Only the last part of the name counts, so a dot in a folder is no extension:
    // C:\data.x\report with txt becomes C:\data.x\report.txt. A name with a dot, even at its end,
    // gets nothing added, nor does one that ends in a separator.
    const size_t last = name.find_last_of("\\/:");
    const size_t start = last == std::string::npos ? 0 : last + 1;
    if (!default_extension.empty() && name.size() > start &&
        name.find('.', start) == std::string::npos)
        name += "." + default_extension;
    std::string full = host().files.full_path(name);
    if (full.empty())
        report_problem("kovra: the file dialog's answer " + quoted_in_line(answered) +
                       " names no file here; the dialog gives the empty text");
    return full;
}

void file_dialog(TextHandle& result, DialogKind kind) {
    const std::string caption = text_operand();
    const std::string names = text_operand();
    const std::string masks = text_operand();
    const std::string name = text_operand();
    // file_dialog_setup works on code page bytes, so this text goes to UTF-8 and on to the current
    // code page; for_host turns it back with the filter descriptions below.
    const std::string all_files =
        from_utf8(own_text(current_language_row().all_files), current_language().code_page);
    const FileDialogSetup setup = file_dialog_setup(name, names, masks, all_files);
    DialogRequest request;
    request.kind = kind;
    request.caption = for_host(caption);
    request.initial_directory = setup.initial_directory.empty()
                                    ? host().files.current_directory()
                                    : for_host(setup.initial_directory);
    request.file_name = for_host(setup.file_name);
    request.default_extension = for_host(setup.default_extension);
    for (const FileFilter& f : setup.filters)
        request.filters.push_back({for_host(f.description), for_host(f.masks)});
    request.filter_index = setup.filter_index;
    const DialogAnswerMessage answer = run_dialog(request);
    // An OK without a file name counts as a cancel.
    if (answer.button != DialogButton::ok || answer.kind != AnswerKind::file || answer.text.empty()) {
        result.make_empty();
        return;
    }
    // The extension comes from `request`, not `setup`, because the answer is in the host's form
    // too; the joined name is converted back only afterwards.
    result.set_bytes(text_of_host_name(chosen_file(answer.text, request.default_extension)));
}

void op_dialog_open(TextHandle& result) {
    file_dialog(result, DialogKind::open_file);
}

void op_dialog_save(TextHandle& result) {
    file_dialog(result, DialogKind::save_file);
}

// Reads no operand, in line with the leaf form it is registered with.
void op_dialog_reserved(TextHandle& result) {
    result.make_empty();
}

constexpr ResultType kN = ResultType::kNumber, kT = ResultType::kText;
// In these tables the entries stand in the order in which the operations read their operands;
// change both together.
constexpr ParamSpec kBoxParams[] = {{id("dialog_box_capt"), kT},
                                    {id("dialog_box_text"), kT},
                                    {id("dialog_box_icon"), kN, 0},
                                    {id("dialog_box_buttons"), kN, 0},
                                    {id("dialog_box_default"), kN, 1}};
constexpr ParamSpec kTextParams[] = {{id("dialog_box_capt"), kT},
                                     {id("dialog_text_line1"), kT},
                                     {id("dialog_text_line2"), kT},
                                     {id("dialog_text_line3"), kT},
                                     {id("dialog_text_edit"), kT}};
constexpr ParamSpec kFileParams[] = {{id("dialog_box_capt"), kT},
                                     {id("dialog_file_files"), kT},
                                     {id("dialog_file_ext"), kT},
                                     {id("dialog_file_name"), kT}};

}  // namespace

void register_dialog_elements() {
    using forms::leaf, forms::params;
    auto text = [](void (*fn)(TextHandle&)) { return Callback::of(fn); };
    // The forms are static because register_form gets only their addresses, which have to stay
    // valid after this function returns. The message box needs two of them, one for its use as a
    // number and one as a command, over the same parameters.
    static const ElementForm box = params(Callback(op_dialog_box), kBoxParams);
    static const ElementForm box_command = params(Callback(op_dialog_box_command), kBoxParams);
    static const ElementForm text_dialog = params(text(op_dialog_text), kTextParams);
    static const ElementForm open = params(text(op_dialog_open), kFileParams);
    static const ElementForm save = params(text(op_dialog_save), kFileParams);
    static const ElementForm reserved = leaf(text(op_dialog_reserved));
    register_form(id("dialog_box"), kN, &box);
    register_form(id("dialog_box"), ResultType::kCommand, &box_command);
    register_form(id("dialog_text"), kT, &text_dialog);
    register_form(id("dialog_open"), kT, &open);
    register_form(id("dialog_save"), kT, &save);
    register_form(id("dialog_reserved1"), kT, &reserved);
    register_form(id("dialog_reserved2"), kT, &reserved);
}

}  // namespace kv
