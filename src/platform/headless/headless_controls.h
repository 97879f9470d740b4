#pragma once
// Window elements and dialogs of a headless run. A dialog is answered by the
// events file: it takes the first `answer` line whose tick has come (in the
// order of the file), and its answer arrives as a message before the next
// tick, as a person's would. A dialog that finds no answer, or one that does
// not fit it (`text` for a message box, a button the box does not show),
// takes its default button (Cancel for the text and file dialogs) and one
// line on stderr says so: a run never hangs in a dialog.
//
// OK without a text or a name keeps what the dialog proposed: the edit's
// text, or the proposed name in the proposed folder (with the default
// extension); a file dialog that proposes no name cannot take OK.
//
// Window elements are not made yet: every element call answers "none".
#include "platform/controls.h"
#include "platform/headless/headless_host.h"

namespace kv {

class HeadlessControls final : public Controls {
  public:
    explicit HeadlessControls(HeadlessMessages& messages) : messages_(messages) {}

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
    void close_dialog(DialogId) override {}

  private:
    HeadlessMessages& messages_;
    DialogId last_ = 0;
};

// What `given` means for the dialog of `request` (a button alone may keep
// what the dialog proposed); nullopt when it does not fit the dialog.
std::optional<DialogAnswerMessage> fitting_answer(const DialogRequest& request,
                                                  const DialogAnswerMessage& given);
}  // namespace kv
