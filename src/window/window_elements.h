#pragma once
// Registers the keyboard, mouse and main-window elements, and fills the
// timer tick's mouse step.
namespace kv {

void register_window_elements();

}  // namespace kv
