#pragma once
// The main window's input elements: keyboard, mouse, caption, status bar
// and full screen (not the window elements that programs create).
namespace kv {

void register_input_elements();

}  // namespace kv
