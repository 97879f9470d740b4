// Start-up builds the colour tables from the executable's colour-table
// resource before it looks for the program image.
#include <gtest/gtest.h>

#include "graphics/palette.h"
#include "platform/headless/headless_backend.h"
#include "runtime/startup.h"

namespace kv {
namespace {

[[noreturn]] void start_without_image() {
    static HeadlessBackend backend;
    StartOptions start;  // no image at all: it would end with 251 too, but later
    start.program_path = start.command_name = "/tmp/no-such-program";
    start_runtime(start, backend.host());
}

TEST(StartUpTables, WithoutTheColourTableResourceStartUpEndsWith251First) {
    // This test program registers no resources.
    EXPECT_EXIT(start_without_image(), ::testing::ExitedWithCode(251),
                "^kovra: the colour table resource \\(LOADER 54\\) is missing\n$");
}

}  // namespace
}  // namespace kv
