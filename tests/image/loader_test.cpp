#include "image/loader.h"

#include <gtest/gtest.h>

#include <string>

#include "core/values.h"
#include "graphics/media_tables.h"
#include "library/text_table.h"
#include "platform/bytes.h"
#include "process/language.h"
#include "support/image_fixture.h"
#include "support/tree_builder.h"

using namespace kv;
using test::Node;

namespace {

class LoaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        unload_program();
        set_current_language(kEnglishIndex);
    }
    void TearDown() override {
        unload_program();
        set_current_language(kEnglishIndex);
    }
    // Loads an image made of these chunks (an empty set is a valid image).
    void load(const ChunkSet& chunks, bool scrambled = false) {
        block = assemble_image(chunks, scrambled);
        Result<ProgramImage> r =
            ProgramImage::read({reinterpret_cast<const uint8_t*>(block.data()), block.size()});
        ASSERT_TRUE(r.ok()) << r.error();
        image = std::move(*r);
        load_program(image);
    }
    std::string block;
    ProgramImage image;
};

// TEXT with one block per (language id, texts) pair.
ChunkData text_chunk(const std::vector<std::pair<uint32_t, std::vector<std::string>>>& blocks,
                     bool scrambled = false) {
    ChunkData c;
    for (const auto& [language, texts] : blocks) {
        put_u32(c.bytes, language);
        put_u32(c.bytes, 1252);
        for (const std::string& t : texts) {
            put_u32(c.bytes, static_cast<uint32_t>(t.size()));
            for (char ch : t)
                c.bytes +=
                    scrambled ? static_cast<char>(kScrambleKey - static_cast<uint8_t>(ch)) : ch;
        }
        c.count = static_cast<uint32_t>(texts.size());
    }
    c.extra[1] = static_cast<uint32_t>(blocks.size());
    return c;
}

TEST_F(LoaderTest, PicksEachTextInTheCurrentLanguageWithFallbacks) {
    ChunkSet chunks;
    // English, Czech, Slovak and an unused block with id 0 that has every text.
    chunks[kChunkText] = text_chunk({{9, {"one", "", "", ""}},
                                     {5, {"jedna", "", "", ""}},
                                     {27, {"", "dva", "", ""}},
                                     {0, {"x", "y", "z", "w"}},
                                     {7, {"", "", "drei", ""}}});
    set_current_language(1);  // Czech; its fallback is Slovak
    load(chunks);
    TextTable& t = text_table();
    ASSERT_EQ(t.count(), 4);
    EXPECT_EQ(t[0].view(), "jedna");
    EXPECT_EQ(t[1].view(), "dva");   // from the fallback language
    EXPECT_EQ(t[2].view(), "drei");  // neither Czech, Slovak nor English: the first row that has it
    EXPECT_EQ(t[3].view(), "");      // empty everywhere (the id 0 block is never used)
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(t[i].constant_number(), i);
}

TEST_F(LoaderTest, EnglishWhenTheImageLacksTheCurrentLanguage) {
    ChunkSet chunks;
    chunks[kChunkText] = text_chunk({{7, {"Hallo", "nur deutsch"}}, {9, {"Hello", ""}}}, true);
    set_current_language(14);  // Polish: no block
    load(chunks, true);
    EXPECT_EQ(text_table()[0].view(), "Hello");
    EXPECT_EQ(text_table()[1].view(), "nur deutsch");
}

TEST_F(LoaderTest, EmptyChunksGiveTheDefaultPictureMapAndTwoSprites) {
    load(ChunkSet{});
    EXPECT_EQ(picture_table().count(), 1);
    ASSERT_EQ(map_table().count(), 1);
    EXPECT_EQ(map_table()[0]->width, 15);
    EXPECT_EQ(map_table()[0]->height, 10);
    EXPECT_TRUE(map_table()[0]->cells[149].picture.same_record(picture_table()[0]));
    EXPECT_EQ(sprite_table().count(), 2);
    EXPECT_TRUE(sprite_table()[1].looks.is_empty_value());
}

TEST_F(LoaderTest, MediaRecordsPointIntoTheImage) {
    load(test::full_chunk_set());
    ASSERT_EQ(picture_table().count(), 1);
    EXPECT_EQ(picture_table()[0]->state, kStateCompressed);
    EXPECT_GE(picture_table()[0]->count, kImageMark);
    ASSERT_EQ(map_table().count(), 1);
    EXPECT_EQ(map_table()[0]->width, 2);
    EXPECT_TRUE(map_table()[0]->cells[0].picture.same_record(picture_table()[0]));
    EXPECT_TRUE(map_table()[0]->cells[1].picture.is_empty_value());  // index 5: outside the table
    EXPECT_EQ(map_table()[0]->cells[1].parameter, 22u);
    ASSERT_EQ(sprite_table().count(), 2);  // one record and one empty sprite
    const SpriteRecord* s = sprite_table()[0].looks.get();
    EXPECT_EQ(s->phases, 2);
    EXPECT_EQ(s->pictures[1]->width, 32);
    EXPECT_EQ(s->pictures[1]->height, 40);
    EXPECT_TRUE(sprite_table()[1].looks.is_empty_value());
    EXPECT_EQ(number_table()[0], 0.1);
    EXPECT_EQ(logic_table()[2], 1);
}

// A side of 0 stores nothing: a damaged record must not make the loader
// allocate a map or sprite as large as its other side says.
TEST_F(LoaderTest, RecordsWithASideOfZeroLoadAsOneByOne) {
    ChunkSet chunks;
    put_u32(chunks[kChunkMap].bytes, 0);
    put_u32(chunks[kChunkMap].bytes, 1000000000);
    chunks[kChunkMap].count = 1;
    auto& sprite = chunks[kChunkSprite].bytes;
    put_u32(sprite, 1000000000);  // phases
    put_u32(sprite, 0);           // directions
    put_u32(sprite, 1);
    put_u16(sprite, 32);
    put_u16(sprite, 32);
    put_u32(sprite, 55);
    put_u32(sprite, 1000);
    put_f64(sprite, 8.0);
    chunks[kChunkSprite].count = 1;
    load(chunks);
    ASSERT_EQ(map_table().count(), 1);
    EXPECT_EQ(map_table()[0]->width, 1);
    EXPECT_EQ(map_table()[0]->height, 1);
    EXPECT_TRUE(map_table()[0]->cells[0].picture.is_empty_value());
    EXPECT_EQ(sprite_table()[0].looks->phases, 1);
    EXPECT_EQ(sprite_table()[0].looks->directions, 1);
}

// A global list: a `list` holding its `list_size`, optional index and auto
// step (numbers in REAL) and its variables.
Node global_list(const std::string& size_digits, std::vector<Node> members) {
    Node size{255};
    for (char c : size_digits)
        size.children.push_back(Node{c == '-' ? 10 : 17 + (c - '0')});
    Node list{56};
    list.children.push_back(size);
    for (Node& m : members)
        list.children.push_back(m);
    return list;
}

TEST_F(LoaderTest, GlobalListsCopyTheirInitialValues) {
    ChunkSet chunks;
    put_f64(chunks[kChunkReal].bytes, 7.0);
    put_f64(chunks[kChunkReal].bytes, 8.0);
    chunks[kChunkReal].count = 2;
    test::put_nodes(chunks[kChunkGlobal], {global_list("3", {Node{43, kChunkReal, 0}}),
                                           global_list("1", {Node{43, kChunkReal, 1}})});
    load(chunks);
    ASSERT_EQ(number_table().count(), 5);
    EXPECT_EQ(number_table()[2], 7.0);
    EXPECT_EQ(number_table()[4], 7.0);
    const TreeChunk& g = program_tree().global;
    // list, list_size, its digit, then the variable
    EXPECT_EQ(g.info[3].data_index, 2);  // the first copy
    EXPECT_EQ(g.info[3].list, 0);
    EXPECT_EQ(g.info[7].data_index, 1);  // size 1: stays in place
    EXPECT_EQ(list_table()[0].size, 3);
    EXPECT_EQ(list_table()[1].size, 1);
}

TEST_F(LoaderTest, ListSizesAndStartIndexes) {
    struct Case {
        std::string size;
        double index;
        int32_t want_size, want_index;
    } cases[] = {
        {"5", -1, 5, 4}, {"5", 7, 5, 2},  {"5", 2.5, 5, 3},
        {"0", 0, 1, 0},  {"-3", 0, 1, 0}, {"2000000", 0, 1048576, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        ChunkSet chunks;
        put_f64(chunks[kChunkReal].bytes, c.index);
        chunks[kChunkReal].count = 1;
        Node index{256, kChunkReal, 0};
        test::put_nodes(chunks[kChunkGlobal], {global_list(c.size, {index})});
        load(chunks);
        EXPECT_EQ(list_table()[0].size, c.want_size) << c.size;
        EXPECT_EQ(list_table()[0].index, c.want_index) << c.size << " " << c.index;
    }
    // A size that is no number, given by the item's name text.
    SetUp();
    ChunkSet chunks;
    chunks[kChunkText] = text_chunk({{9, {"many"}}});
    Node size{255};
    size.name = 0;
    Node list{56};
    list.children = {size};
    test::put_nodes(chunks[kChunkGlobal], {list});
    load(chunks);
    EXPECT_EQ(list_table()[0].size, 1);
}

TEST_F(LoaderTest, LocalOffsetsCountFromTheEnd) {
    // function: real a; list of 4 { real b }; real c
    ChunkSet chunks;
    put_f64(chunks[kChunkReal].bytes, 0.0);
    chunks[kChunkReal].count = 1;
    Node a{43, kChunkReal, 0}, b{43, kChunkReal, 0}, c{43, kChunkReal, 0};
    Node function{47, kChunkProgram, 0};
    function.children = {a, global_list("4", {b}), c};
    test::put_nodes(chunks[kChunkLocal], {function});
    load(chunks);
    const TreeChunk& l = program_tree().local;
    // function, a, list, list_size, its digit, b, c
    ASSERT_EQ(l.count(), 7);
    EXPECT_EQ(l.info[6].local_offset, 1);  // c
    EXPECT_EQ(l.info[5].local_offset, 5);  // b: 4 elements
    EXPECT_EQ(l.info[1].local_offset, 6);  // a
    EXPECT_EQ(l.info[2].list_number, 1);   // the list item
    EXPECT_EQ(l.info[5].list_number, 1);   // b
    EXPECT_EQ(l.info[6].list_number, -1);  // c is outside the list
    EXPECT_EQ(number_table().count(), 1);  // locals copy nothing
}

TEST_F(LoaderTest, TreeStructureFromTheFlags) {
    ChunkSet chunks;
    // PROGRAM: f { a { b, c }, d }, g
    Node b{2}, c{3}, a{4}, d{5}, f{47}, g{47};
    a.children = {b, c};
    f.children = {a, d};
    test::put_nodes(chunks[kChunkProgram], {f, g});
    load(chunks);
    const TreeChunk& p = program_tree().program;
    ASSERT_EQ(p.count(), 6);
    const int32_t parents[] = {-1, 0, 1, 1, 0, -1};
    const int32_t sizes[] = {5, 3, 1, 1, 1, 1};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(p.info[i].parent, parents[i]) << i;
        EXPECT_EQ(p.info[i].subtree_size, sizes[i]) << i;
    }
}

TEST_F(LoaderTest, SpritePropertiesStandForTheirSprite) {
    ChunkSet chunks;
    Node property{100};
    Node sprite{49, kChunkSprite, 0};
    sprite.children = {property};
    test::put_nodes(chunks[kChunkGlobal], {sprite});
    load(chunks);
    EXPECT_EQ(program_tree().global.info[1].data_index, 0);
}

}  // namespace
