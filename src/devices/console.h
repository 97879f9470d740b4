#pragma once
// Console mode: the program talks through the text console (standard output,
// standard error, line input) instead of its graphic window. Texts are
// converted between the current code page and the console's character set.
namespace kv {

bool console_mode();
void register_console_elements();

}  // namespace kv
