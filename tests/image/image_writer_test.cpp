// The image writer: derived links and IMPORT, layout of every chunk, read
// back through the reader.
#include <gtest/gtest.h>

#include "image/image_writer.h"
#include "image/program_image.h"
#include "platform/bytes.h"

using namespace kv;

namespace {

TreeLine line(int depth, const char* name, int32_t id) {
    TreeLine l;
    l.depth = depth;
    l.item.function_id = id;
    l.import_name = name;
    return l;
}

// EXPECT_TRUE does not stop the calling test, so a failed read is reported and an empty image
// takes the place of the value that does not exist.
ProgramImage read(const std::string& bytes) {
    Result<ProgramImage> r =
        ProgramImage::read({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    EXPECT_TRUE(r.ok()) << r.error();
    return r ? *r : ProgramImage{};
}

TEST(ImageWriter, DerivesChildAndSiblingBitsFromDepths) {
    // a(b(c d) e) f, then a last top-level g
    std::vector<TreeLine> lines = {line(0, "a", 1), line(1, "b", 2), line(2, "c", 3),
                                   line(2, "d", 4), line(1, "e", 5), line(0, "f", 6),
                                   line(0, "g", 7)};
    // A flag set on the item itself must survive: d gets no link bits but keeps this one.
    lines[3].item.flags = kExcludedB;
    // A line has children when the next line is deeper, and a next sibling when its own depth
    // comes again before a shallower line. So b passes over c and d to reach e, while e is stopped
    // by f at depth 0 and gets 0.
    EXPECT_EQ(derive_flags(lines),
              (std::vector<int32_t>{kHasChildren | kHasNextSibling, kHasChildren | kHasNextSibling,
                                    kHasNextSibling, kExcludedB, 0, kHasNextSibling, 0}));
    lines[6].links = 3;  // given explicitly
    // From its depth the last line would get 0, as above; the given value replaces that result.
    EXPECT_EQ(derive_flags(lines)[6], 3);
}

TEST(ImageWriter, NamesElementsInIMPORTInOrderOfFirstUseAcrossTheTrees) {
    ImageModel m;
    m.trees[kTreeGlobal] = {line(0, "real", 43)};
    m.trees[kTreeLocal] = {line(0, "function", 47), line(1, "real", 43)};
    m.trees[kTreeProgram] = {line(0, "function", 47), line(1, "if", 2)};
    // This line has no import name, so it adds nothing to IMPORT and its index is written as it
    // stands.
    TreeLine ref;
    ref.item = {0, kTableGlobal, 0, -1, -1, -1, -1, 43};
    m.trees[kTreeProgram].push_back(ref);
    const std::string bytes = write_image(m);
    ProgramImage img = read(bytes);
    // Five named lines share three names: real gets 0 in the global tree, function gets 1 in the
    // local tree, where real is found again, and if gets 2 in the program tree.
    ASSERT_EQ(img.count(kChunkImport), 3u);
    EXPECT_EQ(img.import_name(0), "real");
    EXPECT_EQ(img.import_name(1), "function");
    EXPECT_EQ(img.import_name(2), "if");
    EXPECT_EQ(img.tree_item(kChunkLocal, 1).index, 0);
    EXPECT_EQ(img.tree_item(kChunkProgram, 1).index, 2);
    EXPECT_EQ(img.tree_item(kChunkProgram, 2).index, 0);  // a reference keeps its index
    EXPECT_EQ(img.tree_item(kChunkProgram, 2).table, kTableGlobal);
}

TEST(ImageWriter, LaysOutEveryChunkWithoutPaddingAndTheReaderReadsItBack) {
    ImageModel m;
    m.imports = std::vector<std::string>{"abc"};  // 4 bytes: GLOBAL starts unaligned... at 532
    // The name is taken away again, so the item is written with its own index and the given import
    // list stays as it is.
    m.trees[kTreeGlobal] = {line(0, "x", 43)};
    m.trees[kTreeGlobal][0].import_name.reset();
    m.reals = {1.5, -2};
    m.text_count = 2;
    m.text_blocks = {{9, 1252, {"one", "two"}}, {0, 1250, {"", "x"}}};
    m.logics = {0, 1, 7};
    m.pictures = {"pp"};
    m.maps = {{2, 1, {{0, 9}, {5, 6}}}};
    m.backgrounds = {{3, 4, "bgd"}};
    SpriteModel s;
    s.phases = 2;
    s.pictures = {"a", "bc"};
    m.sprites = {s};
    m.sounds = {{8000, 1, 2, 16, "abcd"}};
    m.music = {"MThd"};
    m.palette = {{1, 2, 3, 0}};
    m.extra[kChunkReal] = {5, 6, 7, 8};
    m.struc_bytes = "z";
    // The count is written as given; it can't be worked out from the single byte of data.
    m.struc_count = 3;
    const std::string bytes = write_image(m);
    ProgramImage img = read(bytes);
    EXPECT_EQ(img.chunk(kChunkGlobal).offset, kImageDataOffset + 4);
    // Each chunk must begin where the one before it ends, and the last must end with the block, so
    // a single byte of padding would fail here.
    for (int n = 1; n < kChunkCount; ++n)
        EXPECT_EQ(img.chunk(n).offset, img.chunk(n - 1).offset + img.chunk(n - 1).size) << n;
    EXPECT_EQ(img.chunk(kChunkPalette).offset + img.chunk(kChunkPalette).size, bytes.size());
    EXPECT_EQ(img.tree_item(kChunkGlobal, 0).index, 0);
    EXPECT_EQ(img.real(1), -2.0);
    ASSERT_EQ(img.text_blocks().size(), 2u);
    EXPECT_EQ(img.chunk(kChunkText).extra[1], 2u);
    EXPECT_EQ(img.text_blocks()[1].code_page, 1250u);
    auto t = img.text(1, 1);
    EXPECT_EQ(std::string(t.begin(), t.end()), "x");
    EXPECT_TRUE(img.text(1, 0).empty());
    // The stored byte is 7: a logic value need not be 1 to read as true.
    EXPECT_TRUE(img.logic(2));
    // A 4-byte length stands before the data, so the two bytes of the picture make a record of 6.
    EXPECT_EQ(img.record(kChunkPicture, 0).size(), 6u);
    // Two words of size come first, then cells of two words each. The second cell starts at 8 + 8
    // = 16 and its second word lies at 20.
    EXPECT_EQ(load_u32(img.record(kChunkMap, 0).data() + 20), 6u);
    EXPECT_EQ(load_u32(img.record(kChunkBackground, 0).data() + 8), 3u);
    EXPECT_EQ(img.sprite_picture(0, 1).size(), 6u);
    auto snd = img.record(kChunkSound, 0);
    EXPECT_EQ(load_u32(snd.data() + 4), 8000u);
    EXPECT_EQ(snd[10], 2);
    EXPECT_EQ(snd[11], 16);
    EXPECT_EQ(img.record(kChunkMusic, 0).size(), 8u);
    EXPECT_EQ(img.count(kChunkPalette), 1u);
    EXPECT_EQ(img.chunk(kChunkReal).extra[2], 7u);
    EXPECT_EQ(img.count(kChunkStruc), 3u);
    EXPECT_EQ(std::string(bytes, 8, 4), std::string("\x10\x02\0\0", 4));  // header size 528
}

TEST(ImageWriter, ScramblesTextBytesOnly) {
    ImageModel m;
    m.scrambled = true;
    m.text_count = 1;
    m.text_blocks = {{9, 1252, {"Az"}}};
    const std::string bytes = write_image(m);
    ProgramImage img = read(bytes);
    EXPECT_TRUE(img.scrambled());
    auto t = img.text(0, 0);
    ASSERT_EQ(t.size(), 2u);
    // The reader hands out text bytes as they are stored, so the first letter is still the key
    // minus its code, and the second needs unscramble to become readable.
    EXPECT_EQ(t[0], static_cast<uint8_t>(kScrambleKey - 'A'));
    EXPECT_EQ(unscramble(t[1]), 'z');
    EXPECT_EQ(img.text_blocks()[0].language_id, 9u);  // block heads stay plain
}

}  // namespace
