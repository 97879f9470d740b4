// A sequence tests the interrupt flags once, before its first member, only
// when none of its items can set them: assignments, list writes, operators,
// comparisons and ifs of those; a break, an exit, a call, a loop, a wait or
// any other element keeps the test before each member.
#include <gtest/gtest.h>

#include <string>

#include "core/exec.h"
#include "image/loader.h"
#include "image/program_image.h"
#include "interp/compiler.h"
#include "tools/source/builder.h"

using namespace kv;

namespace {

// The callback of the main body's first item, `body` being its commands.
CommandFn first_of_body(const std::string& body) {
    const std::string source = "languages en\n\nfunction main \"T\"\nfunction f\n\n"
                               "list\n  list_size = 4\n  list_index at = 0\n  real item = 0\n\n"
                               "define main\n  real a = 1\n  real b = 2\n  logic flag = false\n"
                               "  body\n" +
                               body + "\ndefine f\n  body\n    at = 1\n";
    BuildResult built = build_source(source, BuildOptions{});
    EXPECT_TRUE(built.ok()) << format_errors("t.kvs", built.errors);
    static std::string bytes;
    static ProgramImage image;
    bytes = write_image(built.model);
    Result<ProgramImage> read =
        ProgramImage::read({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    EXPECT_TRUE(read.ok()) << read.error();
    reset_exec();
    unload_program();
    image = std::move(*read);
    load_program(image);
    compile_program();
    const CommandFn fn = exec_item(program_tree().program.info[0].code_start).fn.command;
    reset_exec();
    unload_program();
    return fn;
}

TEST(InterruptFree, OnlySequencesThatCannotSetTheFlagsTestThemOnce) {
    const struct {
        const char* what;
        const char* body;
        bool once;
    } cases[] = {
        {"assignments and list writes",
         "    a = a + 1\n    at = a\n    item = b\n    b = item * 2\n    flag = true\n", true},
        {"an if of those", "    a = 1\n    if\n      cond = not flag\n      then\n        b = a\n", true},
        {"a break", "    a = 1\n    if\n      cond = a > 0\n      then\n        break\n    b = 2\n",
         false},
        {"an exit", "    a = 1\n    exit\n", false},
        {"a call", "    a = 1\n    f\n", false},
        {"a loop", "    a = 1\n    while\n      cond = a < 3\n      while_body\n        a = a + 1\n",
         false},
        {"a wait", "    a = 1\n    wait 1\n", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(first_of_body(c.body) == op_sequence_pure, c.once) << c.what;
}

}  // namespace
