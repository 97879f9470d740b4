/*
 * Turns a dialog request into a GTK widget, keeps it by id while it is on the screen, and turns
 * its response into a posted answer. The button values of the runtime serve directly as GTK
 * response ids, so the way back is a cast. show_dialog stores a Shown record whose address the
 * response handler carries; answer_dialog reads the widgets through it, posts the answer and then
 * has close_dialog remove both. Closing through close_dialog or the destructor alone posts no
 * answer.
 */
#include "platform/desktop/gtk_dialogs.h"

#include <gtk/gtk.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/dialog_answers.h"
#include "platform/problem_report.h"

namespace kv {

// Owned by the map in GtkControls and passed to the response handler as a bare pointer, so it must
// outlive that connection.
struct GtkControls::Shown {
    GtkControls* owner = nullptr;
    DialogId id = 0;
    DialogRequest request;
    GtkWidget* dialog = nullptr;
    GtkWidget* entry = nullptr;  // the text input's edit
};

namespace {

const char* label_of(DialogButton b) {
    static constexpr const char* kLabels[] = {"_OK", "_Cancel", "_Abort", "_Retry",
                                              "_Ignore", "_Yes", "_No"};
    // The labels follow the order of DialogButton, whose values count from 1: value 1 gives index
    // 0, "_OK". A value of 0 wraps to a huge index and so falls to "_Cancel", as does one past the
    // table.
    const auto i = static_cast<size_t>(b) - 1;
    return i < std::size(kLabels) ? kLabels[i] : "_Cancel";
}

GtkMessageType message_type(DialogIcon icon) {
    switch (icon) {
        case DialogIcon::stop: return GTK_MESSAGE_ERROR;
        case DialogIcon::question: return GTK_MESSAGE_QUESTION;
        case DialogIcon::exclamation: return GTK_MESSAGE_WARNING;
        case DialogIcon::information: return GTK_MESSAGE_INFO;
        case DialogIcon::none: break;
    }
    return GTK_MESSAGE_OTHER;
}

// A mask as GTK matches it: letter case ignored, as file names are here
// ("*.txt" matches REPORT.TXT), and "*.*" every name.
std::string case_blind_pattern(const std::string& mask) {
    if (mask == "*.*") return "*";
    std::string pattern;
    for (const char c : mask) {
        const auto u = static_cast<unsigned char>(c);
        // The unsigned value keeps isalpha defined for bytes above 127, and the 0x80 limit leaves
        // the bytes of a multibyte UTF-8 character unsplit. "*.txt" becomes "*.[tT][xX][tT]".
        if (std::isalpha(u) && u < 0x80) {
            pattern += '[';
            pattern += static_cast<char>(std::tolower(u));
            pattern += static_cast<char>(std::toupper(u));
            pattern += ']';
        } else {
            pattern += c;
        }
    }
    return pattern;
}

std::vector<std::string> split_masks(const std::string& masks) {
    std::vector<std::string> out;
    size_t start = 0;
    // "*.txt;;*.doc" gives two masks, as empty pieces are dropped. After a trailing semicolon
    // start equals the size, which substr still accepts and answers with an empty piece.
    while (start <= masks.size()) {
        const size_t end = masks.find(';', start);
        std::string one = masks.substr(start, end == std::string::npos ? std::string::npos
                                                                       : end - start);
        if (!one.empty()) out.push_back(one);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

GtkWidget* message_box(const DialogRequest& r, GtkWindow* parent) {
    // The text goes through "%s" so that a percent sign in it is shown and not read as a format.
    // The flags stay empty because show_dialog sets the modality for each kind.
    GtkWidget* d = gtk_message_dialog_new(parent, GtkDialogFlags(0),
                                          message_type(r.icon), GTK_BUTTONS_NONE, "%s",
                                          r.text.c_str());
    const std::vector<DialogButton> buttons = buttons_of(r.buttons);
    for (const DialogButton b : buttons)
        gtk_dialog_add_button(GTK_DIALOG(d), label_of(b), static_cast<int>(b));
    gtk_dialog_set_default_response(GTK_DIALOG(d),
                                    static_cast<int>(default_answer(r).button));
    return d;
}

// Hands the edit widget back through entry, since answer_dialog must read the text from it later.
GtkWidget* text_input(const DialogRequest& r, GtkWindow* parent, GtkWidget*& entry) {
    const std::string cancel = r.cancel_text.empty() ? "_Cancel" : r.cancel_text;
    GtkWidget* d = gtk_dialog_new_with_buttons(
        r.caption.c_str(), parent, GtkDialogFlags(0), "_OK",
        static_cast<int>(DialogButton::ok), cancel.c_str(),
        static_cast<int>(DialogButton::cancel), nullptr);
    GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
    gtk_container_set_border_width(GTK_CONTAINER(area), 8);
    gtk_box_set_spacing(GTK_BOX(area), 4);
    for (const std::string& line : r.lines) {
        GtkWidget* label = gtk_label_new(line.c_str());
        gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_CENTER);
        gtk_box_pack_start(GTK_BOX(area), label, FALSE, FALSE, 0);
    }
    entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(entry), r.edit.c_str());
    // Enter in the edit triggers the default response, which is set to OK below.
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_widget_set_size_request(entry, 360, -1);
    gtk_box_pack_start(GTK_BOX(area), entry, FALSE, FALSE, 4);
    gtk_dialog_set_default_response(GTK_DIALOG(d), static_cast<int>(DialogButton::ok));
    // show_dialog shows just the dialog itself, so the labels and the edit added here must be made
    // visible now.
    gtk_widget_show_all(area);
    return d;
}

GtkWidget* file_chooser(const DialogRequest& r, GtkWindow* parent, FileSystem& files) {
    const bool save = r.kind == DialogKind::save_file;
    GtkWidget* d = gtk_file_chooser_dialog_new(
        r.caption.empty() ? (save ? "Save as" : "Open") : r.caption.c_str(), parent,
        save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
        static_cast<int>(DialogButton::cancel), save ? "_Save" : "_Open",
        static_cast<int>(DialogButton::ok), nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(d);
    // The answer is read back as a local file name, so places without one are kept out of the
    // chooser.
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(d), static_cast<int>(DialogButton::ok));
    GtkFileFilter* chosen = nullptr;
    for (size_t i = 0; i < r.filters.size(); ++i) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, r.filters[i].description.c_str());
        for (const std::string& mask : split_masks(r.filters[i].masks))
            gtk_file_filter_add_pattern(filter, case_blind_pattern(mask).c_str());
        gtk_file_chooser_add_filter(chooser, filter);
        // filter_index counts from 1: 2 picks filters[1]. With 0 or a number past the list nothing
        // matches, and the chooser is left to its own choice.
        if (static_cast<int32_t>(i + 1) == r.filter_index) chosen = filter;
    }
    if (chosen) gtk_file_chooser_set_filter(chooser, chosen);
    const std::string folder = files.host_path(r.initial_directory);
    if (!folder.empty()) gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    if (!r.file_name.empty()) {
        // The extension comes without its dot: "REPORT" with "txt" proposes "REPORT.txt".
        const std::string name =
            r.default_extension.empty() ? r.file_name : r.file_name + "." + r.default_extension;
        // The open dialog proposes a name by selecting its file, where it exists.
        if (save)
            gtk_file_chooser_set_current_name(chooser, name.c_str());
        else if (!folder.empty())
            gtk_file_chooser_select_filename(chooser, (folder + "/" + name).c_str());
    }
    return d;
}

}  // namespace

// What a response of the dialog means; the dialog goes when it is answered.
void answer_dialog(GtkControls::Shown& shown, int response) {
    const DialogRequest& r = shown.request;
    DialogAnswerMessage answer;
    answer.dialog = shown.id;
    if (response == GTK_RESPONSE_DELETE_EVENT) {
        // The close box and Esc: Cancel where the dialog has it; a message
        // box of OK alone takes OK; the others cannot be closed so.
        if (r.kind == DialogKind::message_box) {
            const std::vector<DialogButton> set = buttons_of(r.buttons);
            if (std::find(set.begin(), set.end(), DialogButton::cancel) != set.end())
                answer.button = DialogButton::cancel;
            else if (r.buttons == ButtonSet::ok)
                answer.button = DialogButton::ok;
            else
                return;
        }
    } else if (response > 0) {
        // Positive responses are the button values given when the dialog was made; GTK's own
        // predefined ids are negative.
        answer.button = static_cast<DialogButton>(response);
    }
    if (answer.button == DialogButton::ok && r.kind == DialogKind::text_input) {
        answer.kind = AnswerKind::text;
        answer.text = gtk_entry_get_text(GTK_ENTRY(shown.entry));
    } else if (answer.button == DialogButton::ok && r.kind != DialogKind::message_box) {
        // The chooser returns a string the caller must free, or null when nothing is chosen, hence
        // the copy before g_free.
        char* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(shown.dialog));
        const std::string chosen = path ? path : "";
        g_free(path);
        answer.kind = AnswerKind::file;
        answer.text = shown.owner->files_.windows_name(chosen);
        if (answer.text.empty()) {
            report_problem("kovra: " + quoted_in_line(chosen) +
                           " lies on no drive of this run (outside the sandbox?); the dialog "
                           "gives the empty text");
            // A path that has no name for the program is answered as Cancel, so the program does
            // not take an empty name for a chosen file.
            answer.kind = AnswerKind::button;
            answer.button = DialogButton::cancel;
        }
    }
    // close_dialog frees the Shown record, and r refers into it, so neither may be touched after
    // that call.
    GtkControls* owner = shown.owner;
    owner->messages_.post(answer);
    owner->close_dialog(shown.id);
}

GtkControls::GtkControls(GtkMessages& messages, GtkMainWindow& window, FileSystem& files)
    : messages_(messages), window_(window), files_(files) {}

GtkControls::~GtkControls() {
    // close_dialog erases the entry from the map, so the loop takes the first one afresh each time
    // instead of keeping an iterator.
    while (!shown_dialogs_.empty())
        close_dialog(shown_dialogs_.begin()->first);
}

DialogId GtkControls::show_dialog(const DialogRequest& request, ControlHandle) {
    GtkWidget* top = window_.toplevel();
    // A main window that is hidden or not yet created cannot serve as parent; the dialog then
    // stands alone, centred on the screen.
    GtkWindow* parent = top && gtk_widget_get_visible(top) ? GTK_WINDOW(top) : nullptr;
    auto shown = std::make_unique<Shown>();
    shown->owner = this;
    // Counted up before use, so the first id is 1.
    shown->id = ++last_;
    shown->request = request;
    switch (request.kind) {
        case DialogKind::message_box: shown->dialog = message_box(request, parent); break;
        case DialogKind::text_input: shown->dialog = text_input(request, parent, shown->entry); break;
        case DialogKind::open_file:
        case DialogKind::save_file: shown->dialog = file_chooser(request, parent, files_); break;
    }
    GtkWindow* w = GTK_WINDOW(shown->dialog);
    if (request.kind == DialogKind::message_box) gtk_window_set_title(w, request.caption.c_str());
    gtk_window_set_modal(w, TRUE);
    gtk_window_set_position(w, parent ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
    g_signal_connect(shown->dialog, "response", G_CALLBACK(+[](GtkDialog*, int response, gpointer s) {
                         answer_dialog(*static_cast<Shown*>(s), response);
                     }),
                     shown.get());
    // The close box is a response; whether the dialog goes is the answer's.
    g_signal_connect(shown->dialog, "delete-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) -> gboolean { return TRUE; }),
                     nullptr);
    gtk_widget_show(shown->dialog);
    gtk_window_present(w);
    const DialogId id = shown->id;
    // Moving the pointer into the map leaves the record at its address, so the one given to the
    // signal handler stays valid.
    shown_dialogs_[id] = std::move(shown);
    // Told once the dialog is on the screen and in the map, before the caller has its id.
    if (shown_) shown_();
    return id;
}

void GtkControls::close_dialog(DialogId dialog) {
    auto found = shown_dialogs_.find(dialog);
    // An id that is unknown or already closed is ignored, so closing twice does no harm.
    if (found == shown_dialogs_.end()) return;
    // Taken out of the map before the widget is destroyed, so a nested call for the same id finds
    // nothing; the local pointer keeps the record alive until the end.
    std::unique_ptr<Shown> shown = std::move(found->second);
    shown_dialogs_.erase(found);
    // Matches the response handler by its data pointer, so destroying the widget cannot call
    // answer_dialog for a dialog being closed.
    g_signal_handlers_disconnect_by_data(shown->dialog, shown.get());
    gtk_widget_destroy(shown->dialog);
}

}  // namespace kv
