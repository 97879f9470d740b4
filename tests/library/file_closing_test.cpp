// Files closed in good order: a quit in the middle of writing (the signal
// becomes the quit message, shutdown closes the files, every written byte is
// in the file), and idle files closed by the timer tick.
#include <gtest/gtest.h>
#include <signal.h>

#include "library/file_state.h"
#include "interp/elements.h"
#include "library/library_elements.h"
#include "platform/headless/headless_host.h"
#include "platform/quit_signals.h"
#include "support/temp_tree.h"
#include "window/message_loop.h"

namespace kv {
namespace {

TEST(FileClosing, AQuitWhileWritingKeepsEveryByte) {
    test::TempTree tree;
    install_quit_signals();
    HeadlessOptions options;
    HeadlessClock clock(options);
    HeadlessMessages messages(clock, options);
    messages.start_timer(55);

    FileState& files = file_state();
    files.set_write_name(tree.path("scores.dat"));
    std::string expected;
    for (int i = 0; i < 1000; ++i) {
        files.write_number(NumberForm::unsigned_word, i);
        expected += static_cast<char>(i & 0xff);
        expected += static_cast<char>(i >> 8);
    }
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        raise(signal);
        Message m;
        ASSERT_TRUE(messages.next(m, false));
        EXPECT_TRUE(is<QuitMessage>(m)) << signal;
        EXPECT_EQ(tree.read("scores.dat"), "");  // still pending until shutdown
    }
    close_files();  // the files' stop at shutdown
    EXPECT_EQ(tree.read("scores.dat"), expected);
    EXPECT_FALSE(files.error());
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::signal(signal, SIG_DFL);
}

TEST(FileClosing, TheTimerTickClosesIdleFiles) {
    register_elements();  // the subsystem table fills the file step of the tick
    test::TempTree tree;
    FileState& files = file_state();
    files.set_write_name(tree.path("idle.dat"));
    files.write_textcr("kept");
    for (int tick = 1; tick < FileState::kIdleTicks; ++tick)
        timer_tick();
    EXPECT_EQ(tree.read("idle.dat"), "");
    timer_tick();
    EXPECT_EQ(tree.read("idle.dat"), "kept\r\n");
    EXPECT_FALSE(files.write_file_open());
}

}  // namespace
}  // namespace kv
