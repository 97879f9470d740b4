#pragma once
// What the dialogs make of their operands before they show: the message
// box's button set, icon, default button and caption, and the file dialogs'
// folder, name, default extension and filters. Texts here are bytes of the
// current code page, as the program gave them; the dialog elements
// (dialog_elements.cpp) convert them for the host.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls.h"

namespace kv {

struct MessageBoxSetup {
    std::string caption;  // up to its first CR
    ButtonSet buttons = ButtonSet::ok;
    DialogIcon icon = DialogIcon::none;
    int32_t default_button = 1;  // 1 ... the number of buttons of the set
};

// Button sets outside 0 … 5 are 0 (OK); icons outside 0 … 4 show none; a
// default button of 0 or less is the first, one beyond the set its last.
MessageBoxSetup message_box_setup(std::string_view caption, int64_t buttons, int64_t icon,
                                  int64_t default_button);

struct FileDialogSetup {
    // The folder the dialog opens in, as the name gave it ("C:\", "C:\data",
    // "C:"); empty: the current directory.
    std::string initial_directory;
    std::string file_name;          // the name without folder and extension
    std::string default_extension;  // empty: none
    std::vector<FileFilter> filters;
    int32_t filter_index = 0;  // 1 ...; 0: none chosen (the first is shown)
};

// From the initial name and the two lists of lines (filter names and their
// masks, lines ended by CR LF); `all_files` is the description of a filter
// without a name ("All files" in the current language).
FileDialogSetup file_dialog_setup(std::string_view name, std::string_view filter_names,
                                  std::string_view filter_masks, std::string_view all_files);

}  // namespace kv
