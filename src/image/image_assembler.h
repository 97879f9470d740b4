#pragma once
// Lays out a program image block from the bytes of its 16 chunks: the header,
// the directory with blank-padded names, then the chunks in order with no
// padding between them. The record encoders of each chunk live with the image
// writer; this is the part every writer of images shares.
#include <array>
#include <cstdint>
#include <string>

#include "image/program_image.h"

namespace kv {

struct ChunkData {
    std::string bytes;
    uint32_t count = 0;
    std::array<uint32_t, 4> extra{};
};

using ChunkSet = std::array<ChunkData, kChunkCount>;

std::string assemble_image(const ChunkSet& chunks, bool scrambled = false);

// Appends one 32-byte tree item.
void put_tree_item(std::string& out, const TreeItem& item);

}  // namespace kv
