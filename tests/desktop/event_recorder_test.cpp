// --record's writer: it opens only a regular file (or a new one), writes
// each line at once, and tells a line the file does not take, once.
#include "platform/desktop/event_recorder.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "support/temp_tree.h"

namespace kv {
namespace {

int failures = 0;
std::string failure_text;

void count_failure(const std::string& what) {
    ++failures;
    failure_text = what;
}

TEST(EventRecorder, WritesEachLineAtTheTickBeforeIt) {
    test::TempTree tree;
    EventRecorder recorder;
    ASSERT_TRUE(recorder.open(tree.path("rec.ev"), count_failure));
    recorder.observe(CharMessage{U'a'});
    recorder.observe(TimerMessage{});
    recorder.observe(TimerMessage{});
    recorder.observe(CharMessage{U'b'});
    // Written already, before the recorder is closed.
    EXPECT_EQ(tree.read("rec.ev"), "0 char a\n2 char b\n");
}

// A dialog's answer is written at the tick the dialog showed, where the
// replay finds it waiting; other lines keep their own ticks.
TEST(EventRecorder, ADialogsAnswerIsWrittenAtTheTickTheDialogShowed) {
    test::TempTree tree;
    EventRecorder recorder;
    ASSERT_TRUE(recorder.open(tree.path("rec.ev"), count_failure));
    recorder.observe(TimerMessage{});
    recorder.dialog_shown();
    for (int i = 0; i < 20; ++i)
        recorder.observe(TimerMessage{});
    recorder.observe(DialogAnswerMessage{1, AnswerKind::text, DialogButton::ok, "Ada"});
    recorder.observe(CharMessage{U'b'});
    EXPECT_EQ(tree.read("rec.ev"), "1 answer text Ada\n21 char b\n");
}

TEST(EventRecorder, AFifoOrADeviceIsRefused) {
    test::TempTree tree;
    const std::string fifo = tree.path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/full")}) {
        EventRecorder recorder;
        Result<void> opened = recorder.open(path, count_failure);
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error(), path + ": not a regular file (a FIFO or a device)");
    }
}

// Under a file size limit (in a child, SIGXFSZ ignored as the runtime does)
// the line that does not fit is told once and the recording stops.
TEST(EventRecorder, ALineTheFileDoesNotTakeIsToldOnce) {
    test::TempTree tree;
    const std::string path = tree.path("rec.ev");
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        EventRecorder recorder;
        if (!recorder.open(path, count_failure)) _exit(10);
        for (int i = 0; i < 1000; ++i)
            recorder.observe(CharMessage{U'x'});
        _exit(failures == 1 && failure_text == path + ": File too large" ? 0 : 11);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Whole lines only: 11 of "0 char x" fit in 100 bytes.
    std::string kept;
    for (int i = 0; i < 11; ++i)
        kept += "0 char x\n";
    EXPECT_EQ(tree.read("rec.ev"), kept);
}

}  // namespace
}  // namespace kv
