#pragma once
// Texts that the runtime shares across the program: the CR LF record, and the
// exchange of the image's text constants when the language changes.
#include <cstdint>
#include <span>

#include "library/text.h"

namespace kv {

// The two-byte text CR LF: one record for the whole run, made when the
// library's elements are registered (start-up). `text_crlf` and the lists
// returned as lines share it.
const TextHandle& crlf_text();

// Points every handle that holds text constant k (0 <= k < constants.size())
// at constants[k], the same constant in the new language; other handles, and
// constants without a counterpart, are left as they are. Used for the global
// text table, the window caption and the status text when the language
// changes. Returns the number of handles exchanged.
int32_t exchange_text_constants(std::span<TextHandle> handles,
                                std::span<const TextHandle> constants);

}  // namespace kv
