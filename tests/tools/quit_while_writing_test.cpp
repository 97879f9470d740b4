// A quit signal in the middle of writing loses nothing: a program writes
// numbers 0, 1, 2 ... to its write file without pause (so the idle close never
// comes) and tells each one on its output after writing it; after a signal that
// would end the process it ends the normal way, and the file holds every number
// it told, in order.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/run_process.h"

namespace {

const std::string kovra = KOVRA_EXE;

int64_t size_of(const std::string& path) {
    struct stat s;
    return stat(path.c_str(), &s) == 0 ? static_cast<int64_t>(s.st_size) : -1;
}

// Every signal that would end the process ends the run the same way.
class QuitWhileWriting : public ::testing::TestWithParam<int> {};

TEST_P(QuitWhileWriting, EveryNumberWrittenBeforeTheSignalIsInTheFile) {
    const int signal = GetParam();
    const std::string dir = kv::test::temp_dir();
    const std::string source = dir + "/writes.kvs";
    std::ofstream(source) << "languages en\n"
                             "function main \"Writes\"\n"
                             "define main\n"
                             "  oparam\n"
                             "  real n\n"
                             "  body\n"
                             "    console_on\n"
                             "    file_write \"numbers.bin\"\n"
                             "    while\n"
                             "      cond = true\n"
                             "      while_body\n"
                             "        file_dwordu n\n"
                             "        console_out (text_format n)\n"
                             "        console_out \"\\n\"\n"
                             "        n = n + 1\n";
    auto built = kv::test::run_process(kovra + " build " + source + " -o " + dir + "/writes.kvi");
    ASSERT_EQ(built.status, 0) << built.err;

    const std::string told = dir + "/told.txt";
    const std::string file = dir + "/numbers.bin";
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        int out = open(told.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || dup2(out, 1) < 0) _exit(126);
        execl(kovra.c_str(), "kovra", "run", "--headless", (dir + "/writes.kvi").c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // Several full buffers have reached the file: the program is well into
    // writing, with more bytes pending.
    for (int i = 0; i < 4000 && size_of(file) < 4 * 61440; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(size_of(file), 4 * 61440);
    kill(pid, signal);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // The last number told.
    std::istringstream lines(kv::test::read_file(told));
    int64_t last = -1;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) last = std::stoll(line);
    ASSERT_GT(last, 4 * 15360);

    const std::string bytes = kv::test::read_file(file);
    ASSERT_EQ(bytes.size() % 4, 0u);
    const int64_t count = static_cast<int64_t>(bytes.size() / 4);
    // Every told number is there; at most the one written but not yet told follows.
    EXPECT_GE(count, last + 1);
    EXPECT_LE(count, last + 2);
    for (int64_t i = 0; i < count; ++i) {
        uint32_t v;
        std::memcpy(&v, bytes.data() + 4 * i, 4);
        if (v != static_cast<uint32_t>(i)) {
            ADD_FAILURE() << "number " << i << " reads " << v;
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitWhileWriting,
                         ::testing::Values(SIGTERM, SIGQUIT, SIGUSR1, SIGALRM),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
