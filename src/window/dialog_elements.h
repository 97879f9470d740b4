#pragma once
// The dialogs' elements: the message box, the text input dialog and the open
// and save dialogs (docs/dialogs.md).
namespace kv {

void register_dialog_elements();

}  // namespace kv
