#pragma once
// Writes a program image block from a model of its contents: the chunks laid
// out by the assembler, every record encoded as the reader expects it.
//
// The model holds the trees as items in pre-order with their depth; the
// writer derives the child and sibling bits from the depths, and fills the
// IMPORT index of element items from their names in order of first use
// (GLOBAL, then LOCAL, then PROGRAM). Texts are already in each block's code
// page; the writer scrambles them when the image is scrambled. Pixels are
// already compressed.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "image/program_image.h"
#include "process/tick_length.h"

namespace kv {

struct TreeLine {
    int depth = 0;
    // Every word as it will be written, except: bits 0 and 1 of the flags
    // (derived unless `links` is set) and, when `import_name` is set, the
    // index (the name's place in IMPORT).
    TreeItem item{0, kTableImport, 0, -1, -1, -1, -1, 0};
    std::optional<std::string> import_name;
    int links = -1;  // explicit child (1) and sibling (2) bits, -1 = derived
};

struct TextBlockModel {
    uint32_t language_id = 0;
    uint32_t code_page = 0;
    std::vector<std::string> texts;  // code-page bytes; missing ones are empty
};

struct MapModel {
    uint32_t width = 0, height = 0;
    std::vector<std::pair<uint32_t, uint32_t>> cells;  // picture index, parameter word
};

struct BackgroundModel {
    uint32_t width = 0, height = 0;
    std::string data;  // compressed pixels
};

struct SpriteModel {
    uint32_t phases = 1, directions = 1, rest_phases = 1;
    uint16_t width = 32, height = 32;
    uint32_t delay = kTickMs, level = 1000;
    double step = 8.0;
    std::vector<std::string> pictures;  // compressed, direction by direction
};

struct SoundModel {
    uint32_t rate = 22050;
    uint16_t format_tag = 1;
    uint8_t channels = 1, bits = 16;
    std::string data;  // for a format tag other than 1: descriptor, then stream
};

enum TreeKind : int { kTreeGlobal, kTreeLocal, kTreeProgram };
constexpr int kTreeChunkIds[3] = {kChunkGlobal, kChunkLocal, kChunkProgram};

struct ImageModel {
    bool scrambled = false;
    uint32_t header_word1 = 0;
    // An explicit IMPORT chunk; without it the names come from the trees.
    std::optional<std::vector<std::string>> imports;
    std::array<std::vector<TreeLine>, 3> trees;
    std::vector<double> reals;
    uint32_t text_count = 0;  // texts per block (blocks are padded to it)
    std::vector<TextBlockModel> text_blocks;
    std::vector<uint8_t> logics;
    std::vector<std::string> pictures;  // compressed 32 x 32 tiles
    std::vector<MapModel> maps;
    std::vector<BackgroundModel> backgrounds;
    std::vector<SpriteModel> sprites;
    std::vector<SoundModel> sounds;
    std::vector<std::string> music;
    std::vector<std::array<uint8_t, 4>> palette;  // blue, green, red, 0
    // Chunks that the runtime does not read and that a compiler leaves empty.
    std::string class_bytes, struc_bytes;
    uint32_t class_count = 0, struc_count = 0;
    // Directory extra words; extra[1] of TEXT is always the block count.
    std::array<std::array<uint32_t, 4>, kChunkCount> extra{};
    // Directory names other than the standard ones (8 bytes each); the
    // runtime finds chunks by position only.
    std::array<std::optional<std::string>, kChunkCount> names{};
    // Bytes after the last record of a chunk, which readers skip.
    std::array<std::string, kChunkCount> tails{};
};

// The IMPORT names that the trees use, in order of first use.
std::vector<std::string> derive_imports(const ImageModel& model);

// The flags word of each line with the child and sibling bits derived.
std::vector<int32_t> derive_flags(const std::vector<TreeLine>& lines);

std::string write_image(const ImageModel& model);

}  // namespace kv
