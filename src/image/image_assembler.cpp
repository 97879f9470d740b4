/*
 * Builds the image block front to back in one string: header, directory, chunk bytes. Sizes and
 * counts come from the chunk set, so its bytes must be final before the call.
 */
#include "image/image_assembler.h"

#include "platform/bytes.h"

namespace kv {

std::string assemble_image(const ChunkSet& chunks, bool scrambled) {
    std::string out;
    const auto& magic = scrambled ? kMagicScrambled : kMagicPlain;
    out.append(reinterpret_cast<const char*>(magic.data()), magic.size());
    put_u32(out, 0);
    put_u32(out, kImageDataOffset);
    put_u32(out, kChunkCount);
    for (int n = 0; n < kChunkCount; ++n) {
        // The directory stores sizes but no offsets, so the chunks' bytes must follow in this same
        // order.
        put_u32(out, static_cast<uint32_t>(chunks[n].bytes.size()));
        put_u32(out, chunks[n].count);
        out.append(kChunkNames[n], 8);
        for (uint32_t word : chunks[n].extra)
            put_u32(out, word);
    }
    for (const auto& chunk : chunks)
        out += chunk.bytes;
    return out;
}

void put_tree_item(std::string& out, const TreeItem& item) {
    for (int32_t word : {item.flags, item.table, item.index, item.data_chunk, item.data_index,
                         item.icon, item.name, item.function_id})
        put_i32(out, word);
}

}  // namespace kv
