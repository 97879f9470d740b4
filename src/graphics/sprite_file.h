#pragma once
// Sprite files ("KSPR"): the looks of a sprite (its counts, timing, level,
// step and every picture) in one file, the form in which `file_sprite`
// reads and writes a sprite value.
//
// The layout (little-endian) is a 40-byte header, the file's colour entries
// (blue, green, red, 0), and the pixels of all pictures in the order of the
// sprite's picture index (direction x phases + phase), each width x height
// bytes bottom row first: either raw, or as one image of line length width
// packed with the pixel codec behind a 32-bit stream length. docs/sprites.md
// gives every field and the checks the reader makes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "graphics/media.h"
#include "graphics/picture_source.h"
#include "platform/result.h"

namespace kv {

class FileState;

inline constexpr size_t kSpriteFileHeaderSize = 40;
// The colour entries a written file carries: palette entries 0 ... 223.
inline constexpr int kWrittenSpriteColours = 224;
// Where a written file keeps its stream length, and where its pixels start.
inline constexpr size_t kWrittenSpriteLengthOffset =
    kSpriteFileHeaderSize + 4 * kWrittenSpriteColours;
inline constexpr size_t kWrittenSpritePixelsOffset = kWrittenSpriteLengthOffset + 4;
static_assert(kWrittenSpriteLengthOffset == 936 && kWrittenSpritePixelsOffset == 940);

// Reads the sprite file at the source's position and leaves the position
// just behind its pixels (the stream's stated length for a compressed file).
// A failure, with the position left anywhere, for a damaged file: a header
// out of range, colour entries or pixels missing, a stream that does not
// fill every picture. Nothing is allocated beyond what the file's remaining
// bytes can hold, so a damaged size never makes a large buffer.
Result<SpriteLooks> read_sprite(PictureSource& source);

// A sprite file in memory (bytes behind it are left alone).
Result<SpriteLooks> decode_sprite_file(std::span<const uint8_t> file);

// The sprite file of a sprite value: 224 colours of the palette, the pixels
// compressed. Every picture takes the size of the first; one of another size
// (a sprite value never holds one, but nothing forbids it) keeps its
// lower-left part and is filled up with transparent pixels. Empty when the
// pictures are too many to be stored (a stream of 4 GiB or more).
std::vector<uint8_t> encode_sprite_file(const SpriteLooks& looks);

// The read file at its offset: the sprite value, the offset moved behind it;
// on failure the empty sprite value with the error flag raised and the
// offset where it was.
SpriteLooks read_sprite_file(FileState& files);
// Writes the sprite file of `looks` at the write offset (nothing, and the
// error flag raised, when it cannot be stored).
void write_sprite_file(FileState& files, const SpriteLooks& looks);

}  // namespace kv
