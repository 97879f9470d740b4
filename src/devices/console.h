#pragma once
// Console mode: the program talks through the text console (standard output,
// standard error, line input) instead of its graphic window, which is hidden
// meanwhile. Texts are converted between the current code page and the
// console's character set. The console's title is the caption: set when
// console mode goes on, whenever the caption changes while it lasts, and
// again after a started program, once a console is open.
namespace kv {

void register_console_elements();

// The console's entries of core/services.h: console mode (held here alone),
// the caption the main window shows changed, a started program ended.
bool console_mode();
void console_caption_shown();
void restore_console_title();

// Console mode off and no console open (tests).
void reset_console();

}  // namespace kv
