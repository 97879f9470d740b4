#pragma once
// The packed form of the colour lookup table, as the executable carries it:
// a 6-byte header (1B 58 43 44 00 00), then one stream of literal bytes and
// back references whose control bits come in 16-bit little-endian words,
// lowest bit first, each word placed in the stream at the point where the
// previous word's bits run out. docs/palette.md describes the codes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kv {

inline constexpr uint8_t kPackedTableHeader[6] = {0x1B, 0x58, 0x43, 0x44, 0x00, 0x00};
inline constexpr std::size_t kPackedTableHeaderSize = sizeof kPackedTableHeader;

// Back references reach at most this far and copy 2 ... kMaxCopyLength bytes.
inline constexpr std::size_t kMaxCopyDistance = 8191;
inline constexpr std::size_t kMaxShortCopyDistance = 255;  // for copies of two bytes
inline constexpr std::size_t kMaxCopyLength = 279;
inline constexpr uint8_t kEndMarker = 255;

enum class UnpackEnd {
    kOutputFull,   // every output byte written
    kEndMarker,    // the stream's end marker
    kInputUsedUp,  // the input ran out, in the middle of a code or between codes
    kBadDistance,  // a copy from before the start of the output (or of distance 0)
};

struct UnpackResult {
    std::size_t written = 0;  // output bytes written, from the start
    UnpackEnd end = UnpackEnd::kOutputFull;
};

// Unpacks `packed` (header included; it is skipped unchecked) into `out`.
// Never reads outside `packed` nor writes outside `out`: a damaged stream
// stops at the first code that would, leaving the rest of `out` untouched.
UnpackResult unpack_table(std::span<const uint8_t> packed, std::span<uint8_t> out);

// Packs `data` (header, codes, end marker). Deterministic.
std::vector<uint8_t> pack_table(std::span<const uint8_t> data);

}  // namespace kv
