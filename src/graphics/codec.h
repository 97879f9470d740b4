#pragma once
// The pixel codec: every palette picture of a program image (pictures, maps'
// tiles, backgrounds, sprites) and of a sprite file is stored in it. Each byte
// is a literal, a run of the byte before, a copy of the byte two places back,
// or a copy from the row above, in variable-length bit codes packed into
// 16-bit control words interleaved with the literal bytes. The format is
// described in docs/codec.md.
//
// A stream records neither its pixel count nor its line length; the container
// gives both. A line length of 1 or less, or greater than the pixel count,
// makes the whole image one line.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kv::codec {

// How a decode ended.
enum class DecodeEnd : uint8_t {
    complete,      // all pixels written
    stream_ended,  // the stream ran out first; the rest of the output is untouched
    damaged,       // a code would copy from before the start of the output; stopped there
};

struct DecodeResult {
    DecodeEnd end = DecodeEnd::complete;
    std::size_t pixels_written = 0;  // always a prefix of the output
    std::size_t stream_used = 0;     // bytes of the stream read
    bool complete() const { return end == DecodeEnd::complete; }
};

// Decodes `stream` into the first `pixel_count` bytes of `pixels`
// (pixels.size() >= pixel_count is required; a smaller buffer decodes
// nothing and reports the stream as damaged). A longer last run is cut at
// pixel_count. Damaged or short streams never make it read outside
// `stream` or write outside the pixel_count bytes; the bytes it did not
// reach keep whatever they held.
DecodeResult decode(std::span<const uint8_t> stream, std::span<uint8_t> pixels,
                    std::size_t pixel_count, std::size_t line_length);

// The longest stream the encoder can produce for `pixel_count` pixels: an
// image of all literals takes pixel_count + 2 * ceil(pixel_count / 16)
// bytes, and a few short codes among the literals can push one more control
// word into the stream, so the bound is one byte above that.
constexpr std::size_t encoded_size_bound(std::size_t pixel_count) {
    return pixel_count == 0 ? 0 : pixel_count + 2 * ((pixel_count + 15) / 16) + 1;
}

// Encodes the pixels with the given line length into `out` and returns the
// stream's length (the caller stores it in front of the stream), or nothing
// when `out` is too small for this stream (a buffer of
// encoded_size_bound(pixels.size()) bytes is always large enough). The same
// pixels and line length always give the same stream.
std::optional<std::size_t> encode(std::span<const uint8_t> pixels, std::size_t line_length,
                                  std::span<uint8_t> out);

// A compressed block as containers store it: a 32-bit little-endian stream
// length, then the stream. Gives the stream inside `block`, or nothing when
// the block is shorter than its length field says.
std::optional<std::span<const uint8_t>> block_stream(std::span<const uint8_t> block);

}  // namespace kv::codec
