#pragma once
// The host's window elements and dialogs: further windows and standard
// controls placed in the main window's container (or in a window of their
// own), and the three ready-made dialogs. Texts are UTF-8; positions are
// pixels relative to the parent's client area, (0, 0) at the top left.
//
// A dialog never runs a loop of its own: it is shown, the runtime's message
// loop goes on (timer ticks keep sounds and sprites alive), and its answer
// comes back through the loop. What the user does with an element and a
// dialog's answer will arrive as messages of the host's queue; those
// messages join the queue with the first backend that makes elements.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// What a dialog shows; which fields count depends on its kind.
struct DialogRequest {
    DialogKind kind = DialogKind::message_box;
    std::string caption;
    std::string text;                // the message, or the initial edit text
    std::vector<std::string> lines;  // the text input's explanation lines
    int32_t buttons = 0;             // the message box's button set, icon and default
    int32_t icon = 0;
    int32_t default_button = 1;
    std::vector<std::string> filter_names, filter_masks;  // file dialogs
    std::string initial_directory, default_extension;
    int32_t filter_index = 0;
};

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

    // Shows a dialog owned by `owner`; false when this host shows none (the
    // program then gets the cancel answer at once).
    virtual bool show_dialog(const DialogRequest& request, ControlHandle owner) = 0;
};

// A host without window elements: nothing is made, every query gives its
// empty answer and no dialog shows.
class NoControls final : public Controls {
  public:
    ControlHandle create(ControlKind, ControlHandle, ControlBounds) override { return 0; }
    void destroy(ControlHandle) override {}
    void place(ControlHandle, ControlBounds) override {}
    void set_visible(ControlHandle, bool) override {}
    void set_enabled(ControlHandle, bool) override {}
    void set_text(ControlHandle, std::string_view) override {}
    std::string text(ControlHandle) override { return {}; }
    void set_check(ControlHandle, CheckState) override {}
    CheckState check(ControlHandle) override { return CheckState::unchecked; }
    void set_position(ControlHandle, int32_t) override {}
    int32_t position(ControlHandle) override { return 0; }
    void add_line(ControlHandle, std::string_view) override {}
    void clear_lines(ControlHandle) override {}
    void focus(ControlHandle) override {}
    bool show_dialog(const DialogRequest&, ControlHandle) override { return false; }
};

}  // namespace kv
