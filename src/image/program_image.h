#pragma once
// The program image: a 16-byte header, a directory of 16 chunk entries and
// the 16 chunks, one after the other with no padding, in one block that stays
// mapped read-only for the whole run. Every field is little-endian and read
// unaligned.
//
// Reading checks the whole structure once: the directory and every chunk lie
// inside the block, and every record that will later be read lies inside its
// chunk. A block that fails is damaged; after a successful read, the record
// accessors below never leave the block.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace kv {

enum ChunkId : int {
    kChunkImport = 0,
    kChunkClass,
    kChunkGlobal,
    kChunkLocal,
    kChunkProgram,
    kChunkStruc,
    kChunkReal,
    kChunkText,
    kChunkBool,
    kChunkPicture,
    kChunkMap,
    kChunkBackground,
    kChunkSprite,
    kChunkSound,
    kChunkMusic,
    kChunkPalette,
    kChunkCount
};

// Directory names, 8 bytes, blank-padded.
extern const char* const kChunkNames[kChunkCount];

constexpr uint32_t kImageHeaderBytes = 16;
constexpr uint32_t kDirectoryEntryBytes = 32;
constexpr uint32_t kImageDataOffset =
    kImageHeaderBytes + kChunkCount * kDirectoryEntryBytes;  // 528
constexpr uint32_t kMinImageBytes = 500;
constexpr uint32_t kTreeItemBytes = 32;
constexpr uint32_t kSpriteHeaderBytes = 32;
constexpr uint32_t kSoundHeadBytes = 12;
constexpr uint32_t kPaletteEntryBytes = 4;
// A map record's sides are any 32-bit numbers (a side of 0 stores no cell),
// and it holds at most this many cells: the reader and the builder keep the
// same rule, so every map an image holds can be written as a source again.
constexpr uint64_t kMostMapCells = uint64_t{1} << 24;

// Magic words: "KVR" or "REL" followed by the byte 1.
constexpr std::array<uint8_t, 4> kMagicPlain = {'K', 'V', 'R', 1};
constexpr std::array<uint8_t, 4> kMagicScrambled = {'R', 'E', 'L', 1};
// In a scrambled image each text byte is stored as (key - byte) mod 256; the
// same operation turns it back.
constexpr uint8_t kScrambleKey = 0x9b;
inline uint8_t unscramble(uint8_t stored) {
    return static_cast<uint8_t>(kScrambleKey - stored);
}

// Tree item flags.
enum TreeFlag : int32_t {
    kHasChildren = 1,
    kHasNextSibling = 2,
    kExcludedA = 0x10,
    kExcludedB = 0x80,
};

// Tables that a tree item's index refers to.
enum TreeTable : int32_t { kTableImport = 0, kTableGlobal = 2, kTableLocal = 3 };

struct TreeItem {
    int32_t flags;
    int32_t table;
    int32_t index;
    int32_t data_chunk;
    int32_t data_index;
    int32_t icon;
    int32_t name;
    int32_t function_id;

    bool has_children() const { return flags & kHasChildren; }
    bool has_next_sibling() const { return flags & kHasNextSibling; }
    bool excluded() const { return flags & (kExcludedA | kExcludedB); }
};

struct ChunkEntry {
    uint32_t size = 0;
    uint32_t count = 0;
    std::array<uint32_t, 4> extra{};
    uint32_t offset = 0;  // from the start of the block
};

struct TextBlock {
    uint32_t language_id = 0;
    uint32_t code_page = 0;
    std::vector<uint32_t> texts;  // block offsets of each text's length word
};

class ProgramImage {
  public:
    // Checks the block; on failure the result names the reason.
    static Result<ProgramImage> read(std::span<const uint8_t> block);

    std::span<const uint8_t> block() const { return block_; }
    bool scrambled() const { return scrambled_; }
    const ChunkEntry& chunk(int n) const { return chunks_[n]; }
    std::span<const uint8_t> chunk_bytes(int n) const {
        return block_.subspan(chunks_[n].offset, chunks_[n].size);
    }
    uint32_t count(int n) const { return chunks_[n].count; }

    std::string_view import_name(uint32_t i) const;
    TreeItem tree_item(int chunk, uint32_t i) const;
    double real(uint32_t i) const;
    bool logic(uint32_t i) const;

    const std::vector<TextBlock>& text_blocks() const { return text_blocks_; }
    // The stored bytes of text i of block b (still scrambled in a scrambled image).
    std::span<const uint8_t> text(uint32_t b, uint32_t i) const;

    // Records of the variable-length media chunks (PICTURE, MAP, BACKGRND,
    // SPRITE, SOUND, MUSIC): the bytes of record i, from its first field on.
    std::span<const uint8_t> record(int chunk, uint32_t i) const;
    // The pictures of sprite record s, direction by direction: picture k is a
    // u32 length followed by that many bytes.
    std::span<const uint8_t> sprite_picture(uint32_t s, uint32_t k) const;

  private:
    std::span<const uint8_t> block_;
    bool scrambled_ = false;
    std::array<ChunkEntry, kChunkCount> chunks_{};
    std::vector<uint32_t> import_names_;                      // offsets of the length bytes
    std::array<std::vector<uint32_t>, kChunkCount> records_;  // offset of each record
    std::array<std::vector<uint32_t>, kChunkCount> ends_;     // end of each record
    std::vector<std::vector<uint32_t>> sprite_pictures_;      // per sprite: picture offsets
    std::vector<TextBlock> text_blocks_;

    friend class ImageChecker;
};

// The image of the running program, set by start-up once it has been read.
ProgramImage& running_image();

}  // namespace kv
