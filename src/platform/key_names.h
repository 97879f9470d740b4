#pragma once
// Names of keys as events files and recordings write them ("a", "digit5",
// "f1", "rshift", "enter" ...). A key without a name is written as its code;
// a number is always a code ("5" is code 5, the digit key is "digit5").
#include <optional>
#include <string>
#include <string_view>

#include "platform/keys.h"

namespace kv {

// The key a name or a decimal code (0 ... 255) stands for.
std::optional<Key> key_of_name(std::string_view word);
// The key's name, or its code as a decimal number.
std::string name_of_key(Key key);

}  // namespace kv
