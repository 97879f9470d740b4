#pragma once
// Icon files: the form in which a tile is written, and one of the forms in
// which one is read.
//
// Reading takes, of the images the file's directory lists, a 32 x 32 one of
// 256 colours (the last such) or else of 16 colours (the first such), and
// failing those a 16 x 16 one chosen the same way. A 32 x 32 image keeps its
// transparency (mask bit 1: pixel 0); a 16 x 16 image is doubled to fill the
// tile and is opaque. Images of other depths (monochrome, true colour,
// compressed) are not read. Writing gives the 2238-byte form: one 32 x 32
// image of 256 colours in the system palette, with its mask.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kv {

constexpr size_t kIconFileSize = 2238;
using TilePixels = std::array<uint8_t, 32 * 32>;  // bottom row first

// Where an icon is read from: bytes at offsets counted from the icon's start.
class IconSource {
  public:
    virtual ~IconSource() = default;
    // False when the bytes are not all there.
    virtual bool read_at(int64_t offset, void* out, size_t n) = 0;
};

// Reads an icon into `tile`; on success `end` is the offset just after the
// image data that were read. False for a damaged or unsuitable file.
bool read_icon(IconSource& source, TilePixels& tile, int64_t& end);

// An icon in memory.
class IconBytes final : public IconSource {
  public:
    explicit IconBytes(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool read_at(int64_t offset, void* out, size_t n) override;

  private:
    std::span<const uint8_t> bytes_;
};

// The icon file form of a tile.
std::array<uint8_t, kIconFileSize> icon_file_bytes(const TilePixels& tile);

}  // namespace kv
