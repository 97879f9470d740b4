// The stamps example replayed headless from its events file: the keys move
// the place, space and a click stamp tiles, Esc ends the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_process.h"

namespace {

TEST(StampsExample, ReplaysItsEventsHeadless) {
    const std::string kovra = KOVRA_EXE;
    const std::string examples = std::string(KOVRA_SOURCE_DIR) + "/examples";
    const std::string dir = kv::test::temp_dir();
    auto built = kv::test::run_process(kovra + " build " + examples + "/stamps.kvs -o " + dir +
                                       "/stamps.kvi");
    ASSERT_EQ(built.status, 0) << built.err;
    auto ran = kv::test::run_process(kovra + " run --headless --events " + examples +
                                     "/stamps.events --screenshot " + dir + "/stamps.png " + dir +
                                     "/stamps.kvi");
    EXPECT_EQ(ran.status, 0) << ran.err;
    // Two rights and an up, then space; the click at (250, 10) of the 256 x 192
    // area is the top-right tile.
    EXPECT_EQ(ran.out, "stamped 2 1\nstamped 7 5\n");
    EXPECT_TRUE(std::filesystem::exists(dir + "/stamps.png"));
}

}  // namespace
