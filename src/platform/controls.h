#pragma once
// The host's window elements and dialogs: further windows and standard
// controls placed in the main window's container (or in a window of their
// own), and the three ready-made dialogs. Texts are UTF-8; positions are
// pixels relative to the parent's client area, (0, 0) at the top left.
//
// A dialog never runs a loop of its own: it is shown, the runtime's message
// loop goes on (timer ticks keep sounds and sprites alive), and its answer
// comes back through the loop as a message of the host's queue
// (DialogAnswerMessage, messages.h). What the user does with an element will
// arrive the same way.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/messages.h"

namespace kv {

enum class ControlKind : uint8_t {
    window,
    window_without_menu,
    button,
    default_button,
    icon_button,
    check_box,
    three_state_check_box,
    radio_button,        // continues the current group
    radio_group_button,  // starts a group
    edit,
    memo,
    group_box,
    list_box,
    combo_box,
    combo_list,
    combo_edit,
    text,
    icon,
    picture,
    rich_edit,
    rich_memo,
    progress_bar,
    track_bar,
    vertical_track_bar,
};

// An element of the host's; 0 is none (and, as a parent, the main window).
using ControlHandle = uint32_t;

struct ControlBounds {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

enum class CheckState : uint8_t { unchecked, checked, indeterminate };

enum class DialogKind : uint8_t { message_box, text_input, open_file, save_file };

// The message box's button sets, as programs number them.
enum class ButtonSet : uint8_t { ok, ok_cancel, abort_retry_ignore, yes_no_cancel, yes_no, retry_cancel };
enum class DialogIcon : uint8_t { none, stop, question, exclamation, information };

// The buttons of a set, left to right.
inline std::vector<DialogButton> buttons_of(ButtonSet set) {
    using B = DialogButton;
    switch (set) {
        case ButtonSet::ok: return {B::ok};
        case ButtonSet::ok_cancel: return {B::ok, B::cancel};
        case ButtonSet::abort_retry_ignore: return {B::abort, B::retry, B::ignore};
        case ButtonSet::yes_no_cancel: return {B::yes, B::no, B::cancel};
        case ButtonSet::yes_no: return {B::yes, B::no};
        case ButtonSet::retry_cancel: return {B::retry, B::cancel};
    }
    return {B::ok};
}

// One filter of a file dialog: what the list shows, and the masks it
// stands for ("*.txt;*.doc").
struct FileFilter {
    std::string description;
    std::string masks;
};

// What a dialog shows; which fields count depends on its kind. Texts are
// UTF-8; names are Windows-style, as programs give them.
struct DialogRequest {
    DialogKind kind = DialogKind::message_box;
    std::string caption;  // the title; empty: the dialog's own
    // The message box.
    std::string text;
    ButtonSet buttons = ButtonSet::ok;
    DialogIcon icon = DialogIcon::none;
    int32_t default_button = 1;  // 1 ... the number of buttons of the set
    // The text input: three lines of explanation and the edit's text.
    std::string lines[3];
    std::string edit;
    std::string cancel_text;  // the Cancel button's text in the current language
    // The file dialogs: the folder they open in, the name proposed in it,
    // the extension added to a name typed without one (empty: none), the
    // filters and the one chosen first (1 ..., 0: the first).
    std::string initial_directory;
    std::string file_name;
    std::string default_extension;
    std::vector<FileFilter> filters;
    int32_t filter_index = 0;
};

// A dialog shown by the host; 0 is none.
using DialogId = uint32_t;

class Controls {
  public:
    virtual ~Controls() = default;
    // A new element, hidden; 0 when this host makes no elements.
    virtual ControlHandle create(ControlKind kind, ControlHandle parent, ControlBounds bounds) = 0;
    virtual void destroy(ControlHandle element) = 0;
    virtual void place(ControlHandle element, ControlBounds bounds) = 0;
    virtual void set_visible(ControlHandle element, bool visible) = 0;
    virtual void set_enabled(ControlHandle element, bool enabled) = 0;
    virtual void set_text(ControlHandle element, std::string_view text) = 0;
    virtual std::string text(ControlHandle element) = 0;
    virtual void set_check(ControlHandle element, CheckState state) = 0;
    virtual CheckState check(ControlHandle element) = 0;
    // The position value: a list's selected line, a bar's position.
    virtual void set_position(ControlHandle element, int32_t position) = 0;
    virtual int32_t position(ControlHandle element) = 0;
    // The lines of a list or combo element.
    virtual void add_line(ControlHandle element, std::string_view line) = 0;
    virtual void clear_lines(ControlHandle element) = 0;
    virtual void focus(ControlHandle element) = 0;

    // Shows a modal dialog owned by `owner` and returns at once: the answer
    // arrives later as a DialogAnswerMessage of the host's queue with the id
    // returned here. 0 when this host shows none (the program then takes the
    // dialog's default answer at once).
    virtual DialogId show_dialog(const DialogRequest& request, ControlHandle owner) = 0;
    // Takes an open dialog away unanswered (the program is ending).
    virtual void close_dialog(DialogId dialog) = 0;
};

}  // namespace kv
