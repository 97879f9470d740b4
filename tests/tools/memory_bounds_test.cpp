// What a program can make the runtime hold stays bounded: the graphic area
// (the main map's tiles) and the working pictures of smoothing and dithering
// have a limit of 2^26 pixels, and asking for more ends the run as memory
// exhausted (253), with a line that says what was too large, before anything
// that size is allocated; an events file's char line is held as its text.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "process/memory_routing.h"
#include "support/run_process.h"

namespace {

const std::string kovra = kv::test::shell_quote(KOVRA_EXE);

// Runs a program whose main function's body is `body` (with a tile picture
// `tile` and a background `b` at hand) on the default 15 x 10 main map.
// `shell` comes before the command (a limit, for example).
kv::test::ProcessResult run_body(const std::string& body, const std::string& options = "",
                                 const std::string& shell = "") {
    static const std::string dir = kv::test::temp_dir();
    static int count = 0;
    const std::string source = dir + "/bounds" + std::to_string(++count) + ".kvs";
    std::ofstream(source) << "map field = 15 10\n"
                             "function main \"Bounds\"\n"
                             "define main\n"
                             "  iparam\n"
                             "    command_line arguments\n"
                             "  oparam\n"
                             "    return_code result\n"
                             "  background b\n"
                             "  body\n"
                             "    console_on\n"
                          << body
                          << "    console_out \"ran\"\n";
    return kv::test::run_process(shell + kovra + " run --headless " + options + " " + source);
}

const char kExhausted[] = "Insufficient Memory";

TEST(MemoryBounds, AMainMapBeyondTheAreaLimitExhaustsMemoryBeforeTheAreaIsMade) {
    struct Case {
        const char* size;  // tiles
        bool fits;
    } cases[] = {
        {"1024 2", true},      // the longest side, 32768 pixels
        {"64 32", true},
        {"1025 1", false},     // one tile longer
        {"1 1025", false},
        {"257 256", false},    // 65792 tiles, more than 2^26 pixels
        {"16777216 1", false}, // once killed by the kernel at 20.9 GB
    };
    for (const Case& c : cases) {
        const std::string size = c.size;
        const std::string w = size.substr(0, size.find(' ')), h = size.substr(size.find(' ') + 1);
        auto r = run_body("    field = map_new map_new_w=" + w + " map_new_h=" + h +
                          "\n    box_fill graph_color=255\n");
        if (c.fits) {
            EXPECT_EQ(r.status, 0) << size << ": " << r.err;
            EXPECT_EQ(r.out, "ran") << size;
            EXPECT_EQ(r.err, "") << size;
        } else {
            EXPECT_EQ(r.status, 253) << size;
            EXPECT_EQ(r.out, "") << size;
            EXPECT_NE(r.err.find("kovra: a main map of " + w + " x " + h +
                                 " tiles is larger than the graphic area may be (at most 1024 "
                                 "tiles a side and 65536 in all)\n"),
                      std::string::npos)
                << size << ": " << r.err;
            EXPECT_NE(r.err.find(kExhausted), std::string::npos) << size << ": " << r.err;
        }
    }
}

TEST(MemoryBounds, AnImageWhoseMainMapIsTooLargeEndsAtStartUp) {
    static const std::string dir = kv::test::temp_dir();
    const std::string source = dir + "/wide.kvs";
    std::ofstream(source) << "map field = 2000 2000\nfunction main \"Wide\"\ndefine main\n"
                             "  body\n    console_on\n    console_out \"ran\"\n";
    auto r = kv::test::run_process(kovra + " run --headless " + source);
    EXPECT_EQ(r.status, 253);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("a main map of 2000 x 2000 tiles"), std::string::npos) << r.err;
}

// Smoothing and dithering work on five bytes a pixel: a picture (before,
// between the passes or after) beyond the limit is refused the same way; the
// same sizes without smoothing are backgrounds like any other.
TEST(MemoryBounds, SmoothingOrDitheringBeyondTheLimitExhaustsMemory) {
    const std::string tile = "(background_from_map (map_new map_new_w=1 map_new_h=1))";
    struct Case {
        std::string body;
        const char* refused;  // what the line names; null: the run ends normally
    } cases[] = {
        {"    b = background_resize background_resize_pic=" + tile +
             " background_resize_w=1024 background_resize_h=1024 background_smooth=true\n",
         "a smoothed picture of 32768 x 32768 pixels"},
        {"    b = background_resize background_resize_pic=" + tile +
             " background_resize_w=16 background_resize_h=16 background_smooth=true\n",
         nullptr},
        {"    b = background_resize background_resize_pic=" + tile +
             " background_resize_w=300 background_resize_h=8 background_smooth=true\n",
         nullptr},
        {"    b = background_resize background_resize_pic=" + tile +
             " background_resize_w=130 background_resize_h=130\n"
             "    b = background_rotate background_rotate_pic=b background_rotate_angle=0.5 "
             "background_smooth=true\n",
         "a picture to smooth while rotating of"},
        {"    b = background_resize background_resize_pic=" + tile +
             " background_resize_w=256.03125 background_resize_h=256.03125\n"
             "    b = background_bright background_bright_pic=b background_bright_factor=0.5 "
             "background_dither=true\n",
         "a picture to smooth or dither of 8193 x 8193 pixels"},
    };
    for (const Case& c : cases) {
        auto r = run_body(c.body);
        if (!c.refused) {
            EXPECT_EQ(r.status, 0) << c.body << r.err;
            EXPECT_EQ(r.out, "ran") << c.body;
        } else {
            EXPECT_EQ(r.status, 253) << c.body;
            EXPECT_NE(r.err.find(std::string("kovra: ") + c.refused), std::string::npos)
                << c.body << r.err;
            EXPECT_NE(r.err.find("more than the 67108864 pixels (8192 x 8192) a picture may have"),
                      std::string::npos)
                << c.body << r.err;
            EXPECT_NE(r.err.find(kExhausted), std::string::npos) << c.body << r.err;
        }
    }
}

// A char line's characters are held as its text, not as one message record
// each: four million of them fit a small address space.
TEST(MemoryBounds, ALongCharLineFitsASmallAddressSpace) {
#if KOVRA_MEMORY_TO_C_LIBRARY
    GTEST_SKIP() << "the sanitizer reserves far more address space for its shadow memory";
#else
    static const std::string dir = kv::test::temp_dir();
    const std::string events = dir + "/long.ev";
    std::ofstream(events) << "1 char " << std::string(4000000, 'x') << "\n2 quit\n";
    auto r = run_body("    wait 100000\n", "--events " + events, "ulimit -v 262144 && ");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
#endif
}

}  // namespace
