#pragma once
// The desktop's dialogs: a GTK message dialog, a GTK dialog of our own for
// the text input, GTK's file chooser for open and save, each modal for the
// main window. None is run with a loop of its own (gtk_dialog_run is never
// used): a dialog is shown and returns at once, the runtime's message loop
// goes on iterating GTK's main context (timer ticks keep running), and the
// dialog's response posts a DialogAnswerMessage into the queue.
//
// Window elements are not made yet: every element call answers "none".
#include <functional>
#include <map>
#include <memory>

#include "platform/controls.h"
#include "platform/desktop/gtk_main_window.h"
#include "platform/desktop/gtk_messages.h"
#include "platform/files.h"

namespace kv {

class GtkControls final : public Controls {
  public:
    GtkControls(GtkMessages& messages, GtkMainWindow& window, FileSystem& files);
    ~GtkControls() override;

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

    DialogId show_dialog(const DialogRequest& request, ControlHandle owner) override;
    void close_dialog(DialogId dialog) override;

    // Called as each dialog shows (the recorder notes the tick).
    void set_shown_observer(std::function<void()> observer) { shown_ = std::move(observer); }

    struct Shown;  // a dialog on the screen

  private:
    friend void answer_dialog(Shown& shown, int response);

    GtkMessages& messages_;
    GtkMainWindow& window_;
    FileSystem& files_;
    DialogId last_ = 0;
    std::map<DialogId, std::unique_ptr<Shown>> shown_dialogs_;
    std::function<void()> shown_;
};

}  // namespace kv
