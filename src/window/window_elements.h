#pragma once
// The elements of the subsystem table's "window elements and dialogs" row:
// the dialogs now, the window elements (further windows and controls) when
// they join.
namespace kv {

void register_window_elements_and_dialogs();

}  // namespace kv
