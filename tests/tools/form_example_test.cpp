// The form example answered headless from its events file: the name typed
// into the text dialog ends up in the file chosen in the save dialog, which
// gets the default extension of its filter.
#include <gtest/gtest.h>

#include <string>

#include "support/run_process.h"

namespace {

TEST(FormExample, WritesTheTypedNameIntoTheChosenFile) {
    const std::string kovra = KOVRA_EXE;
    const std::string examples = std::string(KOVRA_SOURCE_DIR) + "/examples";
    const std::string dir = kv::test::temp_dir();
    auto ran = kv::test::run_process("cd " + kv::test::shell_quote(dir) + " && " + kovra +
                                     " run --headless --sandbox . --events " + examples +
                                     "/form.events " + examples + "/form.kvs");
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.err, "");
    EXPECT_EQ(kv::test::read_file(dir + "/kept.txt"), "Ada Lovelace\r\n");

    // Without answers both dialogs take Cancel: nothing is written.
    const std::string empty = kv::test::temp_dir();
    auto cancelled = kv::test::run_process("cd " + kv::test::shell_quote(empty) + " && " + kovra +
                                           " run --headless --sandbox . --max-ticks 100 " +
                                           examples + "/form.kvs");
    EXPECT_EQ(cancelled.status, 1);
    EXPECT_EQ(cancelled.err,
              "kovra: tick 0: no answer is queued for the text dialog \"Form\"; it takes Cancel\n"
              "kovra: tick 1: no answer is queued for the message box \"Form\"; it takes its "
              "default button, OK\n");
}

}  // namespace
