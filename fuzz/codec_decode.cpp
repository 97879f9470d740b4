// Fuzzes the pixel decoder with damaged and made-up streams.
// Input: pixel count (u16 LE), line length (u16 LE), then the stream.
// Checks that the decoder stays inside both buffers, writes only a prefix of
// the image, and that a completely decoded image survives the encoder and
// decoder unchanged within the encoder's size bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>

#include "graphics/codec.h"

namespace {

constexpr uint8_t kUntouched = 0xA5;

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const std::size_t pixel_count = data[0] | (data[1] << 8);
    const std::size_t line_length = data[2] | (data[3] << 8);
    // The stream in a buffer of its own exact size, so that reading past it is caught.
    const std::size_t stream_size = size - 4;
    auto stream = std::make_unique<uint8_t[]>(stream_size);
    if (stream_size) std::memcpy(stream.get(), data + 4, stream_size);

    auto pixels = std::make_unique<uint8_t[]>(pixel_count);
    std::memset(pixels.get(), kUntouched, pixel_count);
    const std::span<const uint8_t> in(stream.get(), stream_size);
    const std::span<uint8_t> out(pixels.get(), pixel_count);
    const kv::codec::DecodeResult r = kv::codec::decode(in, out, pixel_count, line_length);

    check(r.pixels_written <= pixel_count);
    check(r.stream_used <= stream_size);
    check(r.complete() == (r.pixels_written == pixel_count));
    for (std::size_t i = r.pixels_written; i < pixel_count; ++i)
        check(pixels[i] == kUntouched);
    if (!r.complete()) return 0;

    const std::size_t bound = kv::codec::encoded_size_bound(pixel_count);
    auto again = std::make_unique<uint8_t[]>(bound);
    const auto length = kv::codec::encode(out, line_length, std::span<uint8_t>(again.get(), bound));
    check(length.has_value() && *length <= bound);
    auto copy = std::make_unique<uint8_t[]>(pixel_count);
    const kv::codec::DecodeResult back =
        kv::codec::decode(std::span<const uint8_t>(again.get(), *length),
                          std::span<uint8_t>(copy.get(), pixel_count), pixel_count, line_length);
    check(back.complete() && back.stream_used == *length);
    check(pixel_count == 0 || std::memcmp(copy.get(), pixels.get(), pixel_count) == 0);
    return 0;
}
