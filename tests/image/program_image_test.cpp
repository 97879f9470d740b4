/*
 * Feeds the image reader with blocks built in memory: a chunk set from the fixture goes through
 * assemble_image into a string, and ProgramImage::read takes a view of that string. One test reads
 * known values back from an undamaged block and one checks the scrambled form. The rest cut,
 * overwrite or randomly alter the block, and expect an error or, after random damage, chunks that
 * still lie inside it.
 */
#include "image/program_image.h"

#include <gtest/gtest.h>

#include <random>
#include <span>
#include <string>

#include "platform/bytes.h"
#include "support/image_fixture.h"

using namespace kv;

namespace {

// The span borrows the string's storage, so the string must outlive every use of it. A temporary
// such as block.substr(0, 499) lasts to the end of the full expression, long enough to search the
// error text.
std::span<const uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::string text_of(std::span<const uint8_t> b) {
    return {b.begin(), b.end()};
}

TEST(ProgramImage, ReadsEveryRecordOfEveryChunkUnaligned) {
    const std::string block = assemble_image(test::full_chunk_set());
    Result<ProgramImage> r = ProgramImage::read(bytes_of(block));
    ASSERT_TRUE(r.ok()) << r.error();
    const ProgramImage& img = *r;
    EXPECT_FALSE(img.scrambled());
    EXPECT_EQ(img.chunk(kChunkImport).offset, kImageDataOffset);
    EXPECT_EQ(img.chunk(kChunkGlobal).offset % 2, 1u);  // behind 15 bytes of names
    EXPECT_EQ(img.chunk(kChunkClass).offset, img.chunk(kChunkGlobal).offset);  // empty chunk

    EXPECT_EQ(img.import_name(0), "function");
    EXPECT_EQ(img.import_name(2), "if");
    TreeItem if_item = img.tree_item(kChunkProgram, 1);
    EXPECT_EQ(if_item.function_id, 2);
    EXPECT_EQ(if_item.icon, 7);
    EXPECT_TRUE(img.tree_item(kChunkProgram, 0).has_children());
    EXPECT_EQ(img.tree_item(kChunkGlobal, 0).data_chunk, kChunkReal);
    // Exact comparison is meant: 0.1 has no exact binary form, so a detour through a narrower type
    // would show here.
    EXPECT_EQ(img.real(0), 0.1);
    EXPECT_EQ(img.real(1), -7.25);
    EXPECT_FALSE(img.logic(0));
    EXPECT_TRUE(img.logic(2));

    ASSERT_EQ(img.text_blocks().size(), 2u);
    EXPECT_EQ(img.text_blocks()[1].language_id, 5u);
    EXPECT_EQ(img.text_blocks()[1].code_page, 1250u);
    EXPECT_EQ(text_of(img.text(0, 0)), "Hello");
    EXPECT_EQ(text_of(img.text(1, 0)), "Ahoj");
    EXPECT_TRUE(img.text(1, 1).empty());

    // A record's span includes its fixed front, here 4 bytes before 9 of data. That is why the
    // text comparisons below skip four bytes with subspan(4).
    EXPECT_EQ(img.record(kChunkPicture, 0).size(), 4u + 9u);
    auto map = img.record(kChunkMap, 0);
    EXPECT_EQ(map.size(), 8u + 2 * 8u);
    // Two 8-byte cells follow the 8-byte front, so offset 8 + 12 = 20 is the second word of the
    // second cell, the last word of the 24-byte record.
    EXPECT_EQ(load_u32(map.data() + 8 + 12), 22u);
    EXPECT_EQ(load_u32(img.record(kChunkBackground, 0).data()), 64u);
    EXPECT_EQ(text_of(img.sprite_picture(0, 1).subspan(4)), "phase1");
    EXPECT_EQ(load_f64(img.record(kChunkSprite, 0).data() + 24), 8.0);
    EXPECT_EQ(img.record(kChunkSound, 0).size(), 12u + 4u);
    EXPECT_EQ(text_of(img.record(kChunkMusic, 0).subspan(4)), "MThd");
    EXPECT_EQ(img.count(kChunkPalette), 224u);
}

TEST(ProgramImage, RecognisesTheScrambledForm) {
    const std::string block = assemble_image(test::full_chunk_set(), true);
    Result<ProgramImage> r = ProgramImage::read(bytes_of(block));
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_TRUE(r->scrambled());
    // Pins the scrambled byte as the key minus the plain byte; the cast wraps the difference to 8
    // bits.
    EXPECT_EQ(unscramble(static_cast<uint8_t>(kScrambleKey - 'A')), 'A');
}

// Every proper prefix of an image lacks at least its last chunk: each one
// must be rejected, and none may be read beyond its end (the sanitizer build
// catches a stray read).
TEST(ProgramImage, RejectsEveryTruncation) {
    const std::string block = assemble_image(test::full_chunk_set());
    for (size_t n = 0; n < block.size(); ++n) {
        // The prefix is a copy, not a shorter view of block: behind a view the rest of block would
        // still be valid memory, and a read past n would go unnoticed.
        std::string prefix = block.substr(0, n);
        Result<ProgramImage> r = ProgramImage::read(bytes_of(prefix));
        EXPECT_FALSE(r.ok()) << "prefix of " << n << " bytes";
    }
}

struct Damage {
    const char* what;
    int chunk;
    uint32_t count;  // the directory's count for the chunk (0: keep)
    std::string bytes;
    // Text that must occur in the error, so that a case cannot pass by failing in some other
    // chunk.
    const char* expected;
};

// Words with zero bytes have to be built this way, because a plain literal converted to
// std::string ends at its first NUL.
std::string u32s(std::initializer_list<uint32_t> words) {
    std::string out;
    for (uint32_t w : words)
        put_u32(out, w);
    return out;
}

TEST(ProgramImage, RejectsRecordsOutsideTheirChunk) {
    // Several sizes are picked to slip past 32-bit arithmetic. 0x40000000 * 0x40000000 is 2^60,
    // which is 0 modulo 2^32, and 0xffffffff squared leaves 1, so a wrapped product would look
    // small enough to fit. 4097 * 4096 = 16781312 does not wrap but lies just above the limit of
    // 4096 * 4096. The name case claims 9 characters and supplies 5.
    const Damage cases[] = {
        {"tree items beyond the chunk", kChunkProgram, 3, "", "PROGRAM"},
        {"name longer than the chunk", kChunkImport, 1, "\x09short", "IMPORT"},
        {"text length beyond the chunk", kChunkText, 1, u32s({9, 1252, 100}) + "abc", "TEXT"},
        {"map cells overflowing 32 bits", kChunkMap, 1, u32s({0x40000000, 0x40000000, 0, 0}),
         "MAP"},
        {"more map cells than a source may give", kChunkMap, 1, u32s({4097, 4096, 0, 0}),
         "record 0 of chunk MAP has 16781312 cells, more than the 16777216 a map may have"},
        {"sprite picture count overflowing", kChunkSprite, 1,
         u32s({0xffffffff, 0xffffffff, 0, 0, 0, 0, 0, 0}), "SPRITE"},
        {"sound data beyond the chunk", kChunkSound, 1, u32s({0xfffffff0, 8000, 1}), "SOUND"},
        {"huge record count", kChunkBool, 0xffffffff, "\x01", "BOOL"},
        {"texts without a language block", kChunkText, 1000000000, "", "TEXT"},
    };
    for (const Damage& d : cases) {
        ChunkSet chunks = test::full_chunk_set();
        chunks[d.chunk].bytes = d.bytes;
        if (d.count) chunks[d.chunk].count = d.count;
        // The fixture has two language blocks, but the replaced bytes hold one or none, so this
        // number must follow them. Otherwise the case could fail for the wrong block count instead
        // of the damage it describes.
        if (d.chunk == kChunkText) chunks[d.chunk].extra[1] = d.bytes.empty() ? 0 : 1;
        const std::string block = assemble_image(chunks);
        Result<ProgramImage> r = ProgramImage::read(bytes_of(block));
        EXPECT_FALSE(r.ok()) << d.what;
        EXPECT_NE(r.error().find(d.expected), std::string::npos) << d.what << ": " << r.error();
    }
}

TEST(ProgramImage, RejectsWrongMagicShortBlocksAndChunksPastTheEnd) {
    std::string block = assemble_image(test::full_chunk_set());
    std::string wrong = block;
    wrong[3] = 2;
    EXPECT_NE(ProgramImage::read(bytes_of(wrong)).error().find("magic"), std::string::npos);
    EXPECT_NE(ProgramImage::read(bytes_of(block.substr(0, 499))).error().find("too small"),
              std::string::npos);
    std::string huge = block;
    // The directory starts at 16 with 32 bytes per chunk, and TEXT is entry 7. Byte 3 is the top
    // byte of the little-endian size, which becomes at least 0x7f000000.
    huge[16 + 7 * 32 + 3] = '\x7f';  // TEXT's size
    EXPECT_NE(ProgramImage::read(bytes_of(huge)).error().find("chunk TEXT runs past"),
              std::string::npos);
    std::string header = block;
    header[8 + 3] = '\x7f';  // the header size points far past the end
    EXPECT_FALSE(ProgramImage::read(bytes_of(header)).ok());
}

// Random damage to the directory and the first chunks never crashes the
// reader; an accepted image's records stay inside the block.
TEST(ProgramImage, SurvivesRandomDamage) {
    const std::string block = assemble_image(test::full_chunk_set());
    // The fixed seed gives the same sequence on every run, so a failing round can be repeated.
    std::mt19937 random(1234);
    for (int round = 0; round < 3000; ++round) {
        std::string damaged = block;
        for (int k = 0; k < 4; ++k) {
            // Offsets run from 8 to the last byte. The magic in front is spared, since damage
            // there would end the round before the directory is tried.
            size_t at = 8 + random() % (damaged.size() - 8);
            damaged[at] = static_cast<char>(random());
        }
        Result<ProgramImage> r = ProgramImage::read(bytes_of(damaged));
        if (!r.ok()) continue;
        const ProgramImage& img = *r;
        // The sum is taken in 64 bits: in 32 bits, 0xfffffff0 + 0x20 would wrap to 0x10 and pass.
        for (int n = 0; n < kChunkCount; ++n)
            ASSERT_LE(uint64_t{img.chunk(n).offset} + img.chunk(n).size, damaged.size());
        for (uint32_t b = 0; b < img.text_blocks().size(); ++b)
            for (uint32_t i = 0; i < img.count(kChunkText); ++i)
                (void)img.text(b, i);
        for (int n : {kChunkPicture, kChunkMap, kChunkBackground, kChunkSound, kChunkMusic})
            for (uint32_t i = 0; i < img.count(n); ++i)
                (void)img.record(n, i);
    }
}

}  // namespace
