/*
 * Builds the 16-byte PCM format header field by field, low byte first whatever the host's byte
 * order.
 */
#include "platform/wave_out.h"

namespace kv {

namespace {
void put(uint8_t* p, uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
}  // namespace

PcmFormatHeader pcm_format_header(int32_t rate, int32_t channels, int32_t bits) {
    PcmFormatHeader h{};
    // Bytes per frame: 16 bits and 2 channels give 4, so 44100 Hz gives 176400 bytes per second.
    const auto align = static_cast<uint32_t>(bits / 8 * channels);
    put(h.bytes, 1, 2);
    put(h.bytes + 2, static_cast<uint32_t>(channels), 2);
    put(h.bytes + 4, static_cast<uint32_t>(rate), 4);
    put(h.bytes + 8, align * static_cast<uint32_t>(rate), 4);
    put(h.bytes + 12, align, 2);
    put(h.bytes + 14, static_cast<uint32_t>(bits), 2);
    return h;
}

}  // namespace kv
