/*
 * Builds one small set of chunks in memory, which tests can pass to assemble_image to get a
 * program image. Records are appended field by field to a chunk's bytes and the chunk's count is
 * set by hand beside them, so the two must change together. Tree items refer to other records by
 * chunk and zero-based index, so reordering records can break those references.
 */
#pragma once
// Hand-made program images for tests: every chunk holds records, and the
// IMPORT chunk has an odd size so that every later chunk starts unaligned.
#include <string>

#include "image/image_assembler.h"
#include "platform/bytes.h"

namespace kv::test {

// The length comes first, then the raw bytes without terminator or padding: "bg" takes 4 + 2
// bytes, an empty string just the length.
inline void put_length_record(std::string& out, const std::string& bytes) {
    put_u32(out, static_cast<uint32_t>(bytes.size()));
    out += bytes;
}

inline ChunkSet full_chunk_set() {
    ChunkSet c;
    for (std::string name : {"function", "real", "if"}) {
        put_u8(c[kChunkImport].bytes, static_cast<uint8_t>(name.size()));
        c[kChunkImport].bytes += name;
    }
    c[kChunkImport].count = 3;  // 3 + 4 + 2 + 3 = 15 bytes: odd
    // Index 1 picks "real" from the names above, and the pair kChunkReal, 0 refers to the 0.1
    // stored below.
    put_tree_item(c[kChunkGlobal].bytes, {0, kTableImport, 1, kChunkReal, 0, -1, -1, 43});
    c[kChunkGlobal].count = 1;
    put_tree_item(c[kChunkLocal].bytes, {0, kTableImport, 0, kChunkProgram, 0, -1, -1, 47});
    c[kChunkLocal].count = 1;
    put_tree_item(c[kChunkProgram].bytes, {kHasChildren, kTableImport, 0, -1, -1, -1, -1, 47});
    put_tree_item(c[kChunkProgram].bytes, {0, kTableImport, 2, -1, -1, 7, 0, 2});
    c[kChunkProgram].count = 2;
    put_f64(c[kChunkReal].bytes, 0.1);
    put_f64(c[kChunkReal].bytes, -7.25);
    c[kChunkReal].count = 2;
    auto& text = c[kChunkText];
    for (uint32_t language : {9u, 5u}) {
        put_u32(text.bytes, language);
        put_u32(text.bytes, language == 9 ? 1252 : 1250);
        put_length_record(text.bytes, language == 9 ? "Hello" : "Ahoj");
        put_length_record(text.bytes, "");
    }
    text.count = 2;
    text.extra[1] = 2;
    // The explicit length is needed because the literal starts with a zero byte, where a plain
    // conversion would stop.
    c[kChunkBool].bytes = std::string("\x00\x01\x05", 3);
    c[kChunkBool].count = 3;
    put_length_record(c[kChunkPicture].bytes, "tile-data");
    c[kChunkPicture].count = 1;
    put_u32(c[kChunkMap].bytes, 2);
    put_u32(c[kChunkMap].bytes, 1);
    for (uint32_t w : {0u, 11u, 5u, 22u})
        put_u32(c[kChunkMap].bytes, w);
    c[kChunkMap].count = 1;
    put_u32(c[kChunkBackground].bytes, 64);
    put_u32(c[kChunkBackground].bytes, 48);
    put_length_record(c[kChunkBackground].bytes, "bg");
    c[kChunkBackground].count = 1;
    auto& sprite = c[kChunkSprite].bytes;
    put_u32(sprite, 2);  // phases
    put_u32(sprite, 1);  // directions
    put_u32(sprite, 1);  // rest phases
    put_u16(sprite, 32);
    put_u16(sprite, 40);
    put_u32(sprite, 55);
    put_u32(sprite, 1000);
    put_f64(sprite, 8.0);
    // 2 phases times 1 direction make two records, of different lengths (2 and 6 bytes).
    put_length_record(sprite, "p0");
    put_length_record(sprite, "phase1");
    c[kChunkSprite].count = 1;
    auto& sound = c[kChunkSound].bytes;
    put_u32(sound, 4);
    put_u32(sound, 22050);
    put_u16(sound, 1);
    put_u8(sound, 1);
    put_u8(sound, 8);
    sound += "\x80\x90\xa0\xb0";
    c[kChunkSound].count = 1;
    put_length_record(c[kChunkMusic].bytes, "MThd");
    c[kChunkMusic].count = 1;
    for (int i = 0; i < 224; ++i)
        put_u32(c[kChunkPalette].bytes, static_cast<uint32_t>(i));
    c[kChunkPalette].count = 224;
    return c;
}

}  // namespace kv::test
