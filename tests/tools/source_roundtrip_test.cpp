// The source language: sources build, images dump, and the two meet again
// byte for byte.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "core/catalogue.h"
#include "image/image_assembler.h"
#include "image/image_writer.h"
#include "image/program_image.h"
#include "platform/bytes.h"
#include "support/image_fixture.h"
#include "support/run_process.h"
#include "tools/media_files.h"
#include "tools/source/builder.h"
#include "tools/source/dumper.h"

using namespace kv;

namespace {

// Collects the .kvs files that lie directly in dir, as paths joined with '/'; subfolders are not
// searched. A folder that cannot be opened gives an empty list and no error, so a caller has to
// check that it got enough files.
std::vector<std::string> sources_in(const std::string& dir) {
    std::vector<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            // The length test comes first because size() - 4 is unsigned and would wrap for a
            // shorter name. It also drops a file called just ".kvs". For "a.kvs", 5 characters,
            // the compared part is substr(1).
            if (name.size() > 4 && name.substr(name.size() - 4) == ".kvs")
                out.push_back(dir + "/" + name);
        }
        closedir(d);
    }
    // readdir promises no order; sorting makes the tests visit the programs in the same order on
    // each machine.
    std::sort(out.begin(), out.end());
    return out;
}

// Needs a path with a '/' in it, as the paths from sources_in have. Without one, rfind gives npos
// and the whole path comes back instead of a folder.
std::string folder_of(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

// Builds a source text; fails the test with the errors when there are any.
std::string build(const std::string& text, const std::string& base_dir = ".") {
    BuildOptions options;
    options.base_dir = base_dir;
    BuildResult r = build_source(text, options);
    // An ASSERT_ macro needs a function that returns void, so the failure is only recorded here.
    // The caller goes on with an empty string, which is why some tests check for an empty image
    // before they use it.
    EXPECT_TRUE(r.ok()) << format_errors("source", r.errors);
    return r.ok() ? write_image(r.model) : std::string();
}

// The fixed name f.kvs becomes the start of each message, so expected texts can spell out
// "f.kvs:LINE:COLUMN". The build itself may succeed or fail; only its errors are looked at.
std::string errors_of(const std::string& text) {
    BuildResult r = build_source(text, BuildOptions{});
    return format_errors("f.kvs", r.errors);
}

// Hands the reader a view of the string's own bytes, without a copy. The callers here keep that
// string in a variable that outlives the image. A refused image is recorded as a failure and
// replaced by an empty one, so the test runs on.
ProgramImage read(const std::string& bytes) {
    Result<ProgramImage> r =
        ProgramImage::read({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    EXPECT_TRUE(r.ok()) << r.error();
    return r ? *r : ProgramImage{};
}

// Dumps an image into a fresh folder (source and media files) and builds it
// again from there.
std::string dump_and_build(const std::string& image, std::string* source = nullptr) {
    // The checks in this function record failures and carry on with empty values, so one bad image
    // can yield several messages; the first names the cause.
    ProgramImage img = read(image);
    const Result<DumpedSource> dumped = dump_image(img);
    EXPECT_TRUE(dumped) << dumped.error();
    const DumpedSource d = dumped ? *dumped : DumpedSource{};
    const std::string dir = test::temp_dir();
    // The media files have to be on disk before the build, because the dumped source refers to
    // them by name. Each stream is a temporary that is destroyed at the end of its statement,
    // which flushes and closes the file before the builder opens it.
    for (const auto& [name, bytes] : d.files)
        std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    // Handed out before the build, so a caller can still print the dumped text when building it
    // fails.
    if (source) *source = d.source;
    BuildOptions options;
    // File names in the dumped source are resolved against this folder, where the files were just
    // written.
    options.base_dir = dir;
    BuildResult r = build_source(d.source, options);
    EXPECT_TRUE(r.ok()) << format_errors("dump", r.errors) << d.source;
    return r.ok() ? write_image(r.model) : std::string();
}

TEST(SourceRoundTrip, EveryExampleAndTestProgramBuildsAndDumpsBackToTheSameBytes) {
    std::vector<std::string> files = sources_in(KOVRA_SOURCE_DIR "/examples");
    for (const std::string& f : sources_in(KOVRA_SOURCE_DIR "/tests/programs"))
        files.push_back(f);
    // Guards the loop below against passing without work: an unreadable folder gives no files and
    // would otherwise go unnoticed.
    ASSERT_GE(files.size(), 3u);
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        // The program's own folder is the base, so the media names in it are taken relative to the
        // source and not to the directory the test runs in.
        const std::string image = build(test::read_file(path), folder_of(path));
        // Stops before dump_and_build would try to read an empty string as an image.
        ASSERT_FALSE(image.empty());
        std::string source;
        const std::string again = dump_and_build(image, &source);
        // Compares image bytes, not source text: a dump may word a program differently from its
        // author as long as it builds the same image. The dumped source is printed on a mismatch.
        EXPECT_EQ(again, image) << source;
    }
}

TEST(SourceRoundTrip, HandMadeImagesDumpToSourcesThatBuildTheSameBytes) {
    // Every chunk holds records that no builder would make: pictures that are
    // no codec streams, a palette of its own, texts in two blocks.
    const std::string fixture = assemble_image(test::full_chunk_set());
    EXPECT_EQ(dump_and_build(fixture), fixture);

    // Odd trees: excluded items with other flag bits, references outside their
    // tables, links that disagree with the tree, an IMPORT in another order,
    // unknown IDs, a scrambled image, a block with language id 0, CLASS bytes.
    ChunkSet c;
    // An IMPORT record is one length byte and then the name, so "if" is stored as 02 'i' 'f'. The
    // order here fixes the indexes that the tree items below use: if is 0, function 1, mystery 2
    // and real 3.
    for (std::string name : {"if", "function", "mystery", "real"}) {
        put_u8(c[kChunkImport].bytes, static_cast<uint8_t>(name.size()));
        c[kChunkImport].bytes += name;
    }
    // Appending bytes does not touch the count, so each chunk sets its own by hand and it has to
    // match the records put in.
    c[kChunkImport].count = 4;
    c[kChunkClass].bytes = "\x01\x02";
    // The count of 7 is independent of the two bytes above; the dump has to carry both over as
    // they are.
    c[kChunkClass].count = 7;
    // The braces give flags, table and index, then data chunk and data index, and end with the
    // function id. This item is a "real" (IMPORT 3) whose value is REAL record 0.
    put_tree_item(c[kChunkGlobal].bytes,
                  {kHasNextSibling, kTableImport, 3, kChunkReal, 0, -1, 0, 43});
    // Points at REAL record 5 although the chunk holds a single record. The index has to survive
    // the round trip even though there is no value behind it.
    put_tree_item(c[kChunkGlobal].bytes, {0x80 | 0x4, kTableImport, 3, kChunkReal, 5, 3, -1, 43});
    c[kChunkGlobal].count = 2;
    put_tree_item(c[kChunkLocal].bytes,
                  {kHasChildren, kTableImport, 1, kChunkProgram, 0, -1, -1, 47});
    // GLOBAL has two items, so index 9 lies outside it. The flag promises a next sibling although
    // this is the last LOCAL item, so the link cannot be worked out again from the tree and the
    // dump must state it.
    put_tree_item(c[kChunkLocal].bytes, {kHasNextSibling, kTableGlobal, 9, -1, -1, -1, -1, 51});
    c[kChunkLocal].count = 2;
    put_tree_item(c[kChunkProgram].bytes,
                  {kHasChildren | kHasNextSibling, kTableImport, 1, -1, -1, -1, -1, 47});
    // The bit 0x10 is written as a number next to a named flag; the excluded + further down
    // carries the same bit.
    put_tree_item(c[kChunkProgram].bytes,
                  {kHasNextSibling | 0x10, kTableImport, 0, -1, -1, -1, -1, 2});
    put_tree_item(c[kChunkProgram].bytes, {kHasNextSibling, kTableGlobal, 0, -1, -1, -1, -1, 43});
    // The name comes from IMPORT 2, "mystery", with a function id of 999. The item below it is its
    // child and refers to LOCAL 77, while LOCAL has two items.
    put_tree_item(c[kChunkProgram].bytes, {kHasChildren, kTableImport, 2, -1, -1, -1, -1, 999});
    put_tree_item(c[kChunkProgram].bytes, {0, kTableLocal, 77, 3, 4, 5, 0, 12345});
    // A second body: an excluded + of two digits.
    put_tree_item(c[kChunkProgram].bytes, {kHasChildren, kTableImport, 1, -1, -1, -1, -1, 47});
    // Function id 39 is + and the ids 17 and 18 of its children are the digits 0 and 1, yet all
    // three take the name "mystery" from IMPORT. Name and id disagree, and the dump has to keep
    // both.
    put_tree_item(c[kChunkProgram].bytes,
                  {kHasChildren | 0x10, kTableImport, 2, -1, -1, -1, -1, 39});
    put_tree_item(c[kChunkProgram].bytes, {kHasNextSibling, kTableImport, 2, -1, -1, -1, -1, 17});
    put_tree_item(c[kChunkProgram].bytes, {0, kTableImport, 2, -1, -1, -1, -1, 18});
    // Five items of the first body and four of the second.
    c[kChunkProgram].count = 9;
    // Negative zero equals 0.0 in a comparison of numbers, so a lost sign would show up only in
    // the comparison of bytes.
    put_f64(c[kChunkReal].bytes, -0.0);
    c[kChunkReal].count = 1;
    auto& text = c[kChunkText];
    // Writes one block per language: the language id, the code page, then one length-prefixed
    // text. Code page 1252 has no character for byte 0x81, so that text can come back only if the
    // dump writes the byte as an escape.
    for (uint32_t language : {0u, 9u}) {
        put_u32(text.bytes, language);
        put_u32(text.bytes, 1252);
        test::put_length_record(text.bytes,
                                std::string(language ? "x\x81y" : "zero\x9b", language ? 3 : 5));
    }
    // The count is per block: two texts were written, one in each of the two blocks.
    text.count = 1;
    text.extra[1] = 2;
    text.extra[3] = 99;
    const std::string odd = assemble_image(c, true);
    EXPECT_EQ(dump_and_build(odd), odd);
}

TEST(SourceRoundTrip, ConstantsOutOfOrderGoToAPoolAndTheRestStaysInline) {
    // The pool line makes "late" TEXT 0, before a's own name is stored as TEXT 1. The attribute
    // name=0 makes b use that record, so the letter b never reaches the image.
    const std::string source = "languages en\npool text\n  \"late\"\nreal a = 2\nreal b {name=0}\n";
    std::string dumped;
    const std::string image = build(source);
    EXPECT_EQ(dump_and_build(image, &dumped), image);
    // b's name is "late": the dump calls it so.
    EXPECT_EQ(dumped, "languages en\npool text\n  \"late\"\nreal a = 2\nreal late {name=0}\n");
}

// Builds one program that puts something in each chunk, then checks the stored records at their
// byte offsets. This pins the layout itself, which a round trip alone would not do, since builder
// and dumper could agree on a wrong one.
TEST(SourceBuild, AnImageWithEveryChunkFilledReadsBackRecordByRecord) {
    const std::string dir = test::temp_dir();
    IndexedImage tile{32, 32, std::vector<uint8_t>(1024)};
    // Keeps the pixel values within the 224 palette entries that the image is found to hold below:
    // pixel 223 gets 223 and pixel 224 starts again at 0. The changing values also reveal a
    // shifted or swapped row.
    for (size_t i = 0; i < tile.pixels.size(); ++i)
        tile.pixels[i] = static_cast<uint8_t>(i % 224);
    // A single colour throughout, so that either half of the picture, cut out as a sprite phase,
    // has a known content.
    IndexedImage wide{64, 32, std::vector<uint8_t>(64 * 32, 12)};
    for (const auto& [name, picture] : {std::pair{"/tile.png", &tile}, {"/wide.png", &wide}}) {
        const Result<void> saved = save_indexed_png(dir + name, *picture);
        ASSERT_TRUE(saved) << saved.error();
    }
    SoundModel beep;
    beep.rate = 11025;
    beep.bits = 8;
    // The length is given because the samples contain a zero byte, at which a plain C string would
    // end.
    beep.data = std::string("\x80\xff\x00\x80", 4);
    const Result<void> saved = save_wav(dir + "/beep.wav", beep);
    ASSERT_TRUE(saved) << saved.error();
    // Eight bytes with three zeros among them, so the length is explicit here too. The same eight
    // bytes are expected in the MUSIC record at the end.
    std::ofstream(dir + "/song.mid", std::ios::binary) << std::string("MThd\0\0\0\6", 8);
    const std::string image = build(R"(languages en
chunk CLASS count=1 bytes="00"
chunk STRUC count=2 bytes="abcd"
real r = 1.25
logic l = true
text t = "text"
picture p = "tile.png"
map m = 2 1 p/7 -1
background b = "wide.png"
sprite s = "wide.png" phases=2 delay=40 level=-5 step=4
sound snd = "beep.wav"
music mus = "song.mid"
function main
define main
  body
    caption "Hello"
)",
                                    dir);
    ProgramImage img = read(image);
    // Runs over the chunk numbers, so a chunk added later fails here until the program above fills
    // it as well.
    for (int n = 0; n < kChunkCount; ++n)
        EXPECT_GT(img.chunk(n).size, 0u) << n;
    EXPECT_EQ(img.count(kChunkStruc), 2u);
    EXPECT_EQ(img.import_name(0), "real");
    EXPECT_EQ(img.real(0), 1.25);
    EXPECT_TRUE(img.logic(0));
    ASSERT_EQ(img.text_blocks().size(), 1u);
    // Each declaration's name comes before its value: r, l, t, then "text".
    auto text = img.text(0, 3);
    EXPECT_EQ(std::string(text.begin(), text.end()), "text");
    // The picture: its record holds the tile's pixels.
    std::vector<uint8_t> pixels;
    auto pic = img.record(kChunkPicture, 0);
    // The pixel stream starts 4 bytes into a PICTURE record. A BACKGROUND record has 12 bytes
    // before it, hence the other offset further down.
    ASSERT_TRUE(decode_pixels(pic.subspan(4), 32, 32, pixels));
    EXPECT_EQ(pixels, tile.pixels);
    // A MAP record is width, height, then two 32-bit words per cell. The map is 2 by 1, so the
    // cell p/7 lies at offsets 8 and 12 and the cell -1 starts at 8 + 8 = 16.
    auto map = img.record(kChunkMap, 0);
    EXPECT_EQ(load_u32(map.data()), 2u);
    EXPECT_EQ(load_u32(map.data() + 8), 0u);   // picture p is PICTURE 0
    EXPECT_EQ(load_u32(map.data() + 12), 7u);  // its word
    EXPECT_EQ(load_u32(map.data() + 16), 0xffffffffu);
    auto bg = img.record(kChunkBackground, 0);
    EXPECT_EQ(load_u32(bg.data()), 64u);
    ASSERT_TRUE(decode_pixels(bg.subspan(12), 64, 32, pixels));
    EXPECT_EQ(pixels, wide.pixels);
    auto sprite = img.record(kChunkSprite, 0);
    EXPECT_EQ(load_u32(sprite.data()), 2u);        // phases
    EXPECT_EQ(load_u16(sprite.data() + 12), 32u);  // each phase is half the file
    EXPECT_EQ(load_u32(sprite.data() + 16), 40u);
    // The level is stored as a 32-bit word; without the cast, -5 would read as 4294967291.
    EXPECT_EQ(static_cast<int32_t>(load_u32(sprite.data() + 20)), -5);  // under the tiles
    EXPECT_EQ(load_f64(sprite.data() + 24), 4.0);
    // Phase 1 is the right half of the 64 pixel wide file, columns 32 to 63, and comes back as a
    // picture of 32 x 32 = 1024 pixels of colour 12.
    ASSERT_TRUE(decode_pixels(img.sprite_picture(0, 1).subspan(4), 32, 32, pixels));
    EXPECT_EQ(pixels, std::vector<uint8_t>(1024, 12));
    auto sound = img.record(kChunkSound, 0);
    // The sound record begins with the length of the samples, 4 bytes here, then the rate; the
    // bits per sample are the single byte at offset 11.
    EXPECT_EQ(load_u32(sound.data()), 4u);
    EXPECT_EQ(load_u32(sound.data() + 4), 11025u);
    EXPECT_EQ(sound[11], 8);
    auto music = img.record(kChunkMusic, 0);
    // After its first 4 bytes the record is the file itself, unchanged.
    EXPECT_EQ(std::string(music.begin() + 4, music.end()), std::string("MThd\0\0\0\6", 8));
    // The program declares no palette, yet the image has one: the builder supplies it.
    EXPECT_EQ(img.count(kChunkPalette), 224u);
    EXPECT_EQ(dump_and_build(image), image);
}

TEST(SourceBuild, CzechAndEnglishTextsGoIntoTwoBlocksInTheirCodePages) {
    const std::string image = build("languages en cs\ntext t = \"Yes\" cs:\"Ano, žluťoučký\"\n");
    ProgramImage img = read(image);
    ASSERT_EQ(img.text_blocks().size(), 2u);
    // Blocks follow the order of the languages line, so en is block 0 and cs is block 1.
    EXPECT_EQ(img.text_blocks()[0].language_id, 9u);
    EXPECT_EQ(img.text_blocks()[0].code_page, 1252u);
    EXPECT_EQ(img.text_blocks()[1].language_id, 5u);
    EXPECT_EQ(img.text_blocks()[1].code_page, 1250u);
    ASSERT_EQ(img.count(kChunkText), 2u);  // the name "t", the value
    // text() takes the block first and the record second. A text has the same record number in
    // each block, which is how a translation is found.
    auto en = img.text(0, 1), cs = img.text(1, 1), name_cs = img.text(1, 0);
    EXPECT_EQ(std::string(en.begin(), en.end()), "Yes");
    // Each accented letter takes two bytes in the UTF-8 source and one in code page 1250, for
    // example 0x9e for ž and 0x9d for ť.
    EXPECT_EQ(std::string(cs.begin(), cs.end()), "Ano, \x9elu\x9dou\xe8k\xfd");
    // A name is stored in the first block alone. The second block still needs an empty record for
    // it, or the value would slip from record 1 to record 0 there.
    EXPECT_TRUE(name_cs.empty());
}

TEST(SourceBuild, ScrambledImagesStoreTextsThroughTheSubstitution) {
    const std::string image = build("scrambled\ntext t = \"AB\"\n");
    ProgramImage img = read(image);
    EXPECT_TRUE(img.scrambled());
    // Record 0 is the name "t", so the value is record 1. text() returns the bytes as they are
    // stored, which is why the test has to undo the substitution itself.
    auto t = img.text(0, 1);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(unscramble(t[0]), 'A');
    EXPECT_EQ(unscramble(t[1]), 'B');
}

TEST(SourceBuild, ConveniencesMakeTheTreeItemsTheySpellOut) {
    const std::string image = build(R"(real x
function main
define main
  real y
  body
    x = -1.5E2 + y
    !caption {icon=4} "hi"
)");
    ProgramImage img = read(image);
    // PROGRAM: body, assignment to global x, +, num, - 1 . 5 E 2, local y, caption, its text
    ASSERT_EQ(img.count(kChunkProgram), 13u);
    // PROGRAM lists the items in depth-first order, so item 1 is the first child of the body. An
    // assignment is an item that refers to the variable, with the value as its child; the caption
    // is its next sibling.
    const TreeItem assign = img.tree_item(kChunkProgram, 1);
    EXPECT_EQ(assign.table, kTableGlobal);
    EXPECT_EQ(assign.index, 0);
    EXPECT_EQ(assign.function_id, 43);
    EXPECT_EQ(assign.flags, kHasChildren | kHasNextSibling);
    EXPECT_EQ(img.tree_item(kChunkProgram, 2).function_id, 39);  // +
    EXPECT_EQ(img.tree_item(kChunkProgram, 3).function_id, 16);  // num
    std::vector<int32_t> digits;
    // A number is spelled out with one item per character, at positions 4 to 9. Digit ids run
    // upwards in order: 1 is 18, 2 is 19 and 5 is 22.
    for (uint32_t i = 4; i < 10; ++i)
        digits.push_back(img.tree_item(kChunkProgram, i).function_id);
    EXPECT_EQ(digits, (std::vector<int32_t>{10, 18, 27, 22, 28, 19}));
    EXPECT_EQ(img.tree_item(kChunkProgram, 9).flags, 0);  // the last digit closes num
    const TreeItem y = img.tree_item(kChunkProgram, 10);
    EXPECT_EQ(y.table, kTableLocal);
    // LOCAL 0 is main's define, so its first variable is 1.
    EXPECT_EQ(y.index, 1);
    EXPECT_EQ(y.flags, 0);  // closes + and the assignment, which has a sibling
    const TreeItem caption = img.tree_item(kChunkProgram, 11);
    EXPECT_EQ(caption.function_id, 295);
    // The ! sets a flag and removes nothing: the item and its text child are still in the tree.
    EXPECT_EQ(caption.flags, kExcludedA | kHasChildren);
    EXPECT_EQ(caption.icon, 4);
}

TEST(SourceBuild, ArgumentsBindToTheCalleesParametersByName) {
    // Both functions have a variable called a, so "b=a" shows where each side is looked up: b
    // among the parameters of f, a among the variables of main, the caller.
    const std::string image = build(R"(function main
function f
define main
  real a
  body
    f b=a
define f
  iparam
    real b
  oparam
    real a
  body
    a = b
)");
    ProgramImage img = read(image);
    const TreeItem call = img.tree_item(kChunkProgram, 1);
    EXPECT_EQ(call.table, kTableGlobal);
    EXPECT_EQ(call.index, 1);
    const TreeItem arg = img.tree_item(kChunkProgram, 2);  // b of f, in LOCAL
    EXPECT_EQ(arg.table, kTableLocal);
    // LOCAL holds main's define and a (0, 1), then f's define, iparam and b (2, 3, 4), then oparam
    // and f's own a (5, 6). The value below must therefore be 1 and not 6.
    EXPECT_EQ(arg.index, 4);
    const TreeItem value = img.tree_item(kChunkProgram, 3);  // a of main
    EXPECT_EQ(value.index, 1);
    EXPECT_EQ(img.tree_item(kChunkGlobal, 1).data_index, 2);  // f's define
    EXPECT_EQ(img.tree_item(kChunkLocal, 2).data_index, 4);   // f's body follows main's 4 items
}

TEST(SourceBuild, ErrorsAreOneLineEachWithPlaceAndWhatWasExpected) {
    // The message is the complete output, so a follow-on error caused by the first one fails the
    // case. Lines and columns count from 1: in real x = "a" the opening quote is column 10.
    struct Case {
        const char* source;
        const char* message;
    } cases[] = {
        {"real x = \"a\"\n",
         "f.kvs:1:10: a text for a number, expected a number such as 12.5, inf, nan or @0x... "
         "bits\n"},
        {"real x\nreal x\n",
         "f.kvs:2:6: the name 'x' declared twice, expected one declaration per name\n"},
        {"function f\n", "f.kvs:1:10: no define 'f', expected a define of that name\n"},
        {"define m\n  body\n    nosuch\n",
         "f.kvs:3:5: the unknown name 'nosuch', expected a declared name or an element of the "
         "language\n"},
        {"define m\n  body\n    (1 + 2\n", "f.kvs:3:5: an unclosed '(', expected ')'\n"},
        // Unknown names: the closest name in sight, the parameters of what they bind to.
        {"real total\ndefine m\n  body\n    totl = 1\n    console_ot \"x\"\n",
         "f.kvs:4:5: the unknown name 'totl', expected a declared name or an element of the "
         "language; did you mean total?\n"
         "f.kvs:5:5: the unknown name 'console_ot', expected a declared name or an element of the "
         "language; did you mean console_out?\n"},
        {"define m\n  body\n    sound_play vol=0.5\n",
         "f.kvs:3:16: the unknown name 'vol', expected a parameter of 'sound_play' (loop, sound, "
         "volume, balance, stop, speed), a declared name or an element of the language; did you "
         "mean volume?\n"},
        {"function f\ndefine m\n  body\n    f c=1\ndefine f\n  iparam\n    real a\n",
         "f.kvs:4:7: the unknown name 'c', expected a parameter of 'f' (a), a declared name or an "
         "element of the language\n"},
        {"define m\n  body\n    1 + 2 * 3\n",
         "f.kvs:3:11: '*' after an operand of '+', expected '+' again or parentheses around mixed "
         "operators\n"},
        {"text t = \"\\q\"\n",
         "f.kvs:1:11: an unknown escape, expected \\\\, \\\", \\n, \\r, \\t or \\xNN\n"},
        // A backslash at the end of a line or of the source does not close the text.
        {"text t = \"abc\\\nreal x\n",
         "f.kvs:1:14: a text that ends in \\, expected an escape and a closing \"\n"},
        {"text t = \"abc\\",
         "f.kvs:1:14: a text that ends in \\, expected an escape and a closing \"\n"},
        {"text t = \"č\"\n",
         "f.kvs:1:10: the character 'č' has no form in code page 1252, expected characters of the "
         "language's code page or \\xNN\n"},
        {"real x {size=1}\n",
         "f.kvs:1:9: an unknown attribute 'size', expected flags, links, table, index, chunk, "
         "data, icon, name or id\n"},
        {"real\n    real\n  real\n",
         "f.kvs:3:3: an indentation of 2 spaces that matches no line above, expected 0 or 4 "
         "spaces\n"},
        {"group\n  group\n      group\n    real\n",
         "f.kvs:4:5: an indentation of 4 spaces that matches no line above, expected 0, 2 or 6 "
         "spaces\n"},
        {"\treal x\n", "f.kvs:1:1: a tab character, expected spaces\n"},
        // Map sides are 32-bit numbers without a sign, with at most 2^24 cells.
        {"map m = 4294967296 0\n",
         "f.kvs:1:9: a bad map size, expected width and height (at most 16777216 cells), then "
         "the cells\n"},
        {"map m = -1 0\n",
         "f.kvs:1:9: a bad map size, expected width and height (at most 16777216 cells), then "
         "the cells\n"},
        {"map m = 4097 4096\n",
         "f.kvs:1:9: a bad map size, expected width and height (at most 16777216 cells), then "
         "the cells\n"},
        // Sprites whose pictures do not divide into their phases and directions
        // (walker.png is 64 x 32).
        {"sprite a = \"" KOVRA_SOURCE_DIR "/examples/media/walker.png\" phases=3\n",
         "f.kvs:1:1: a sprite image of 64 x 32 pixels, expected a size that its 3 phases (across) "
         "and 1 directions (down) divide\n"},
        {"sprite b = \"" KOVRA_SOURCE_DIR "/examples/media/walker.png\" \"" KOVRA_SOURCE_DIR
         "/examples/media/walker.png\" \"" KOVRA_SOURCE_DIR
         "/examples/media/walker.png\" \"" KOVRA_SOURCE_DIR
         "/examples/media/walker.png\" directions=2\n",
         "f.kvs:1:1: a sprite of 4 phases x 2 directions = 8 pictures with 4 files, expected one "
         "file (a grid) or one file per picture (phases=2 with directions=2)\n"},
        {"picture p = \"missing.png\"\n",
         "f.kvs:1:13: the image \"missing.png\" cannot be read (No such file or directory), "
         "expected a PNG or BMP file\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errors_of(c.source), c.message) << c.source;
    // Every error of a source is reported, each on its own line.
    EXPECT_EQ(
        errors_of("real a = x\nlogic b = 7000\n"),
        "f.kvs:1:10: 'x' for a number, expected a number such as 12.5, inf, nan or @0x... bits\n"
        "f.kvs:2:11: the number 7000 for a logic value, expected true, false or a byte 0 ... "
        "255\n");
}

TEST(SourceBuild, DeepNestingIsAnErrorNotACrash) {
    std::string deep;
    // Each group is indented one space more than the one before, so each line opens a new level,
    // 1500 in all.
    for (int i = 0; i < 1500; ++i)
        deep += std::string(static_cast<size_t>(i), ' ') + "group\n";
    // Looks for the phrase only, which leaves the exact depth limit and the reported position
    // open.
    EXPECT_NE(errors_of(deep).find("nested too deeply"), std::string::npos);
    std::string parens =
        "define m\n  body\n    x = " + std::string(1500, '(') + "1" + std::string(1500, ')') + "\n";
    // Declares x and closes all parentheses, so that depth is the one thing wrong with the line. A
    // depth of 999 is accepted in a later test.
    EXPECT_NE(errors_of("real x\n" + parens).find("nested too deeply"), std::string::npos);
}

TEST(SourceBuild, MalformedLinesGiveErrorsNotCrashes) {
    // Body lines whose attributes do not parse.
    for (const char* source : {"body{", "body{ \n  x\n", "define m\n  body {\n    break\n",
                               "define m\n  body {=}\nbody{\n"}) {
        // The first source ends right after the brace, without a newline, so the parser also meets
        // the end of the text inside an attribute list.
        BuildResult r = build_source(source, BuildOptions{});
        EXPECT_FALSE(r.ok()) << source;
        EXPECT_FALSE(format_errors("f.kvs", r.errors).empty()) << source;
    }
}

TEST(SourceBuild, LongLinesAndDeepParenthesesBuildInOnePass) {
    // 50000 operands on one line: the builder looks at each token a bounded
    // number of times (never counting every column again from the line's start).
    std::string sum = "real x\ndefine m\n  body\n    x = 1";
    for (int i = 0; i < 50000; ++i)
        sum += " + 1";
    BuildResult r = build_source(sum + "\n", BuildOptions{});
    ASSERT_TRUE(r.ok()) << format_errors("f.kvs", r.errors);
    // A run of the same operator becomes one + with 50001 operands side by side. Nested pairs
    // would need 49999 more + items and a tree as deep as the sum is long.
    EXPECT_EQ(r.model.trees[kTreeProgram].size(), 3u + 50001u * 2);  // body, x, +, num+digit each
    // Unclosed parentheses, 20000 of them: one error.
    std::string open = "real x\ndefine m\n  body\n    x =";
    for (int i = 0; i < 20000; ++i)
        open += " (1";
    // The error points at the outermost '(', in column 9. Although 20000 levels are far past the
    // allowed depth, the missing ')' is what gets reported.
    EXPECT_EQ(errors_of(open + "\n"), "f.kvs:4:9: an unclosed '(', expected ')'\n");
    // Parentheses 1000 deep are allowed and build.
    const std::string deep = "real x\ndefine m\n  body\n    x = " + std::string(999, '(') + "1" +
                             std::string(999, ')') + "\n";
    EXPECT_TRUE(build_source(deep, BuildOptions{}).ok());
}

TEST(SourceBuild, AfterAHundredErrorsOneLineCountsTheRest) {
    std::string source;
    for (int i = 0; i < 250; ++i)
        source += "real x\n";
    const std::string errors = errors_of(source);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 101);
    EXPECT_NE(errors.find("f.kvs:2:6: the name 'x' declared twice"), std::string::npos);
    EXPECT_NE(errors.find("f.kvs:101:6: the name 'x' declared twice"), std::string::npos);
    EXPECT_EQ(errors.find("f.kvs:102:6"), std::string::npos);
    EXPECT_NE(errors.find("\nf.kvs: and 149 more errors\n"), std::string::npos);
}

TEST(SourceRoundTrip, AReferenceToADigitOfAListSizeKeepsTheDigitOnALineOfItsOwn) {
    // GLOBAL item 2 is the digit 5 below list_size; the body refers to it.
    const std::string image = build(
        "languages en\nlist\n  list_size = 5\n  real v\nfunction G\ndefine G\n  body\n    @g2\n");
    ASSERT_FALSE(image.empty());
    std::string source;
    EXPECT_EQ(dump_and_build(image, &source), image);
    // Equal bytes do not tell which form the dump chose. The attribute shows that list_size was
    // not written in the short form "list_size = 5", where the digit has no line that a reference
    // could name.
    EXPECT_NE(source.find("list_size {data="), std::string::npos) << source;
}

// A map with a side of 0 holds no cell, whatever its other side: the image
// reader accepts it, so the builder makes it too, and it dumps back the same.
TEST(SourceBuild, AMapWithASideOf0TakesAnyOtherSide) {
    // 4294967295 is the largest side that fits in 32 bits, and times 0 it makes no cells, well
    // within the cell limit. One more, 4294967296, is refused in the table of errors above.
    const std::string image = build("map m = 4294967295 0\nmap n = 0 7\n");
    ProgramImage img = read(image);
    ASSERT_EQ(img.count(kChunkMap), 2u);
    EXPECT_EQ(load_u32(img.record(kChunkMap, 0).data()), 4294967295u);
    EXPECT_EQ(load_u32(img.record(kChunkMap, 0).data() + 4), 0u);
    EXPECT_EQ(load_u32(img.record(kChunkMap, 1).data() + 4), 7u);
    EXPECT_EQ(dump_and_build(image), image);
}

// As the image_dump harness checks them: every seed the reader accepts
// builds again, and one laid out as a writer lays it out (the standard header
// and directory, nothing after the last chunk) to the same bytes.
TEST(SourceRoundTrip, TheDumpSeedsDumpToSourcesThatBuildTheSameBytes) {
    std::vector<std::string> images;
    if (DIR* d = opendir(KOVRA_SOURCE_DIR "/fuzz/seeds/image_dump")) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                images.push_back(KOVRA_SOURCE_DIR "/fuzz/seeds/image_dump/" +
                                 std::string(e->d_name));
        closedir(d);
    }
    std::sort(images.begin(), images.end());
    // Makes sure that the seeds were found, since the loop below would pass on an empty list.
    ASSERT_GE(images.size(), 5u);
    for (const std::string& path : images) {
        SCOPED_TRACE(path);
        const std::string bytes = test::read_file(path);
        // Reads directly and not through read(), which would count a refusal as a failure. A seed
        // may be refused, and is then skipped.
        const Result<ProgramImage> image =
            ProgramImage::read({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
        if (!image.ok()) continue;
        const auto& last = image->chunk(kChunkPalette);
        // The image has to end where its last chunk ends, have chunk 0 right after the directory,
        // and hold the usual chunk count as a little-endian number in bytes 12 to 15. The sum is
        // done in 64 bits so that a large offset cannot wrap round.
        const bool standard_layout = bytes.size() == uint64_t{last.offset} + last.size &&
                                     image->chunk(0).offset == kImageDataOffset &&
                                     bytes[12] == kChunkCount && bytes[13] == 0 &&
                                     bytes[14] == 0 && bytes[15] == 0;
        const std::string again = dump_and_build(bytes);
        // The builder writes the standard layout whatever it was given, so equal bytes can be
        // expected only from a seed that had it already. For the others a successful build is
        // enough.
        if (standard_layout)
            EXPECT_EQ(again, bytes);
        else
            EXPECT_FALSE(again.empty());
    }
}

TEST(SourceBuild, OnlyATaggedTextContinuesATextConstant) {
    const std::string image = build(R"(languages en cs
text a
define main
  body
    console_out (text_add "[" a "]" "[" a "]\n")
    console_out "one" cs:"jeden"
)");
    ProgramImage img = read(image);
    // body, console_out, text_add and its six operands, console_out, one text
    ASSERT_EQ(img.count(kChunkProgram), 11u);
    EXPECT_EQ(img.tree_item(kChunkProgram, 2).function_id, id("text_add"));
    // Items 5 and 6 are the neighbours "]" and "[". Without a language tag the second one starts a
    // new operand and is not joined to the first.
    for (uint32_t i : {3u, 5u, 6u, 8u})
        EXPECT_EQ(img.tree_item(kChunkProgram, i).function_id, id("text_const")) << i;
    EXPECT_EQ(img.tree_item(kChunkProgram, 4).table, kTableGlobal);
    const TreeItem one = img.tree_item(kChunkProgram, 10);
    EXPECT_EQ(one.function_id, id("text_const"));
    // The name field of a text constant holds its TEXT record number; the same number is looked up
    // in either block.
    auto text_of = [&](uint32_t block, int32_t index) {
        auto bytes = img.text(block, static_cast<uint32_t>(index));
        return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    };
    EXPECT_EQ(text_of(0, one.name), "one");
    EXPECT_EQ(text_of(1, one.name), "jeden");
    // A text with only another language's variant, right after a text, is
    // dumped in parentheses so that it stays an operand of its own.
    std::string source;
    // Without the inner parentheses, cs:"b" would be read as the Czech variant of "a" and text_add
    // would have one operand instead of two.
    const std::string mixed = build("languages en cs\ndefine main\n  body\n    console_out "
                                    "(text_add \"a\" (cs:\"b\"))\n");
    EXPECT_EQ(dump_and_build(mixed, &source), mixed);
    EXPECT_NE(source.find("\"a\" (cs:\"b\")"), std::string::npos) << source;
}

}  // namespace
