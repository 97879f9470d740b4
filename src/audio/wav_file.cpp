/*
 * Converts between the bytes of a WAV file and a WavSound. Reading walks the chunks, remembers
 * views of the format and data chunks, and copies out of them only once both are found, so the
 * result does not depend on the input's lifetime. Writing builds the same layout in reverse, and
 * malformed input comes back as a failure with its reason.
 */
#include "audio/wav_file.h"

#include "platform/bytes.h"

namespace kv {

namespace {

constexpr size_t kPcmFormatBytes = 16;
constexpr size_t kFormatHeadBytes = 18;  // before the extra bytes

// The size field leaves out the padding byte: a body of 3 bytes is written with size 3 but takes
// up 4.
void put_chunk(std::string& out, std::string_view id, std::string_view body) {
    out += id;
    put_u32(out, static_cast<uint32_t>(body.size()));
    out += body;
    if (body.size() & 1) out.push_back('\0');
}

}  // namespace

WaveFormat WaveFormat::pcm(uint32_t rate, uint16_t channels, uint16_t bits) {
    // Bits are rounded up to whole bytes, so 12-bit stereo takes 4 bytes per frame.
    const auto align = static_cast<uint16_t>(channels * ((bits + 7u) / 8u));
    return {kWavePcm, channels, rate, rate * align, align, bits, {}};
}

Result<WaveFormat> read_wave_format(std::string_view bytes) {
    if (bytes.size() < kPcmFormatBytes)
        return failure("a format chunk of " + std::to_string(bytes.size()) + " bytes");
    const auto* f = reinterpret_cast<const uint8_t*>(bytes.data());
    WaveFormat format{load_u16(f),
                      load_u16(f + 2),
                      load_u32(f + 4),
                      load_u32(f + 8),
                      load_u16(f + 12),
                      load_u16(f + 14),
                      {}};
    // A PCM header ends at 16 bytes and whatever follows is ignored. Another format with only 16
    // or 17 bytes has no room for the length field and is read as having no extra bytes.
    if (format.tag != kWavePcm && bytes.size() >= kFormatHeadBytes) {
        const size_t extra = load_u16(f + 16);
        if (bytes.size() < kFormatHeadBytes + extra)
            return failure("a format descriptor shorter than its extra bytes");
        format.extra = bytes.substr(kFormatHeadBytes, extra);
    }
    return format;
}

std::string wave_format_bytes(const WaveFormat& f) {
    std::string out;
    put_u16(out, f.tag);
    put_u16(out, f.channels);
    put_u32(out, f.rate);
    put_u32(out, f.byte_rate);
    put_u16(out, f.block_align);
    put_u16(out, f.bits);
    if (f.tag != kWavePcm) {
        put_u16(out, static_cast<uint16_t>(f.extra.size()));
        out += f.extra;
    }
    return out;
}

Result<WavSound> read_wav(std::string_view b) {
    const auto* p = reinterpret_cast<const uint8_t*>(b.data());
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE")
        return failure("not a WAV file");
    std::string_view fmt, data;
    bool have_fmt = false, have_data = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string_view id = b.substr(at, 4);
        const uint32_t size = load_u32(p + at + 4);
        // The loop condition ensures that at + 8 is within the input, so this subtraction cannot
        // wrap, whereas adding size to at could on a 32-bit size_t.
        if (size > b.size() - at - 8)
            return failure("the chunk " + std::string(id) + " runs past the end");
        // The first chunk of each kind wins, and the two may come in either order.
        if (id == "fmt " && !have_fmt) fmt = b.substr(at + 8, size), have_fmt = true;
        if (id == "data" && !have_data) data = b.substr(at + 8, size), have_data = true;
        // Skips the padding byte after an odd size. If the file ends without it, at lands one past
        // the end and the loop stops.
        at += 8 + size + (size & 1);
    }
    if (!have_fmt || fmt.size() < kPcmFormatBytes) return failure("no format chunk");
    if (!have_data) return failure("no data chunk");
    Result<WaveFormat> format = read_wave_format(fmt);
    if (!format) return format.failure();
    return WavSound{std::move(*format), std::string(data)};
}

std::string write_wav(const WavSound& sound) {
    std::string body = "WAVE";
    put_chunk(body, "fmt ", wave_format_bytes(sound.format));
    put_chunk(body, "data", sound.data);
    std::string out = "RIFF";
    // The RIFF size counts the WAVE mark and both chunks, but not its own 8 bytes.
    put_u32(out, static_cast<uint32_t>(body.size()));
    return out + body;
}

}  // namespace kv
