/*
 * Passes the registration of this group on to the dialog elements.
 */
#include "window/window_elements.h"

#include "window/dialog_elements.h"

namespace kv {

void register_window_elements_and_dialogs() {
    register_dialog_elements();
}

}  // namespace kv
