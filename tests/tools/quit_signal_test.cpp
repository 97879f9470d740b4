// Signals that would end the process end a running program the normal way:
// the program stops where it waits (also for a program it runs), shutdown
// runs, and the process exits with the program's return code (0 here)
// instead of dying by the signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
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

// A zombie: ended, and its new parent has not collected it yet.
bool ended_unreaped(pid_t pid) {
    std::string stat = kv::test::read_file("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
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

    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                       SIGXCPU, SIGRTMIN + 3}) {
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
        EXPECT_EQ(WEXITSTATUS(status), 0) << sigabbrev_np(signal);
        // The wait of a minute was left, not sat out.
        EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(30));
    }
}

// One signal while exec_wait waits for a program: the wait ends, the rest of
// the program does not run, what it wrote is in its file, and the program it
// waited for is asked to end too.
TEST(QuitSignals, OneSignalEndsAnExecWaitInOrder) {
    const std::string dir = kv::test::temp_dir();
    const std::string repro = std::string(KOVRA_SOURCE_DIR) + "/tests/tools/exec_wait_quit.kvs";
    auto built = kv::test::run_process(kovra + " build " + repro + " -o " + dir + "/e.kvi");
    ASSERT_EQ(built.status, 0) << built.err;
    const std::string child = dir + "/child.sh", child_pid = dir + "/child.pid";
    std::ofstream(child) << "#!/bin/sh\necho $$ > " << child_pid << ".tmp\nmv " << child_pid
                         << ".tmp " << child_pid << "\nexec sleep 60\n";
    chmod(child.c_str(), 0755);

    const std::string output = dir + "/output.txt";
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || dup2(out, 1) < 0) _exit(126);
        execl(kovra.c_str(), "kovra", "run", "--headless", (dir + "/e.kvi").c_str(), child.c_str(),
              "x", static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string started;
    for (int i = 0; i < 2000 && (started = kv::test::read_file(child_pid)).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(started.empty()) << "the program to wait for did not start";
    const pid_t waited_for = std::stoi(started);
    auto sent = std::chrono::steady_clock::now();
    kill(pid, SIGTERM);
    // An impatient second signal right behind the first changes nothing.
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(30));
    EXPECT_EQ(kv::test::read_file(output), "start\n");
    EXPECT_EQ(kv::test::read_file(dir + "/out.dat"), "before\r\n");
    // The program waited for ends by the SIGTERM it was sent.
    bool gone = false;
    for (int i = 0; i < 2000 && !gone; ++i) {
        gone = kill(waited_for, 0) != 0 || ended_unreaped(waited_for);
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(gone);
    if (!gone) kill(waited_for, SIGKILL);
}

}  // namespace
