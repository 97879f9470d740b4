/*
 * Holds the one shared CR LF text and swaps constant handles for their counterparts by number.
 */
#include "library/text_constants.h"

namespace kv {

const TextHandle& crlf_text() {
    static const TextHandle crlf("\r\n");
    return crlf;
}

int32_t exchange_text_constants(std::span<TextHandle> handles,
                                std::span<const TextHandle> constants) {
    int32_t exchanged = 0;
    for (TextHandle& handle : handles) {
        const int32_t k = handle.constant_number();
        // The sign is tested before the cast, which would turn -1 into a huge index.
        if (k < 0 || static_cast<size_t>(k) >= constants.size()) continue;
        handle = constants[static_cast<size_t>(k)];
        ++exchanged;
    }
    return exchanged;
}

}  // namespace kv
