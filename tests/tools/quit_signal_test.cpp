// SIGINT, SIGTERM and SIGHUP end a running program the normal way: the
// program stops where it waits, shutdown runs, and the process exits with the
// program's return code (0 here) instead of dying by the signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/run_process.h"

namespace {

const std::string kovra = KOVRA_EXE;

// Whether the process has a handler of its own for `signal` (its SigCgt mask).
bool catches(pid_t pid, int signal) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("SigCgt:", 0) != 0) continue;
        unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
        return (mask >> (signal - 1)) & 1;
    }
    return false;
}

TEST(QuitSignals, ASignalEndsAWaitingProgramWithItsReturnCode) {
    const std::string dir = kv::test::temp_dir();
    const std::string source = dir + "/waits.kvs";
    std::ofstream(source) << "languages en\n"
                             "function main \"Waits\"\n"
                             "define main\n"
                             "  oparam\n"
                             "  body\n"
                             "    wait 60\n";
    auto built = kv::test::run_process(kovra + " build " + source + " -o " + dir + "/waits.kvi");
    ASSERT_EQ(built.status, 0) << built.err;

    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            execl(kovra.c_str(), "kovra", "run", "--realtime", (dir + "/waits.kvi").c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        // Until start-up has installed its handlers the signal would simply end it.
        bool ready = false;
        for (int i = 0; i < 2000 && !ready; ++i) {
            ready = catches(pid, signal);
            if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(ready);
        auto sent = std::chrono::steady_clock::now();
        kill(pid, signal);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << signal;
        // The wait of a minute was left, not sat out.
        EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(30));
    }
}

}  // namespace
