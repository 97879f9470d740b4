// Which time a headless run takes: real time in front of a person (standard
// input and output a terminal, nothing scripted), virtual time otherwise,
// and --realtime or --virtual-time outright. A wait in real time lasts as
// long as it says; one in virtual time passes at once.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/run_process.h"

namespace {

const std::string kovra = KOVRA_EXE;

// Waits `seconds` and ends with 4.
std::string waiting_program(int seconds) {
    const std::string dir = kv::test::temp_dir();
    const std::string source = dir + "/wait.kvs";
    std::ofstream(source) << "languages en\n\nfunction main \"Waits\"\n\ndefine main\n  iparam\n"
                             "    command_line arguments\n  oparam\n    return_code result\n"
                             "  body\n    wait "
                          << seconds << "\n    result = 4\n";
    const std::string image = dir + "/wait.kvi";
    auto built = kv::test::run_process(kovra + " build " + source + " -o " + image);
    EXPECT_EQ(built.status, 0) << built.err;
    return image;
}

struct Timed {
    int status = -1;
    double seconds = 0;
};

// kovra with its standard streams on a terminal of its own, without a display.
Timed run_at_terminal(const std::vector<std::string>& args) {
    const auto start = std::chrono::steady_clock::now();
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        std::vector<char*> argv{const_cast<char*>(kovra.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    Timed timed;
    if (pid < 0) return timed;
    char buffer[256];
    while (read(master, buffer, sizeof buffer) > 0) {
    }  // until the terminal's other end closes
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    timed.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    timed.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return timed;
}

Timed run_piped(const std::vector<std::string>& args) {
    std::string command = kovra;
    for (const std::string& a : args) command += " " + kv::test::shell_quote(a);
    const auto start = std::chrono::steady_clock::now();
    const auto run = kv::test::run_process(command);
    return {run.status,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

TEST(TimeChoice, RealTimeAtATerminalAndVirtualTimeForEverythingScripted) {
    // A wait of 1 s in real time lasts at least that long; a wait of 60 s
    // in virtual time ends long before 60 s.
    const std::string short_wait = waiting_program(1), long_wait = waiting_program(60);
    const std::string shot = kv::test::temp_dir() + "/end.png";
    struct Case {
        bool terminal;
        std::vector<std::string> options;
        bool real;
    } cases[] = {
        {true, {}, true},
        {true, {"--headless"}, true},
        {true, {"--virtual-time"}, false},
        {true, {"--max-ticks", "100000"}, false},
        {true, {"--start-time", "2024-01-02 03:04:05"}, false},
        {true, {"--screenshot", shot}, false},
        {false, {}, false},
        {false, {"--realtime"}, true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"run"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(c.real ? short_wait : long_wait);
        const Timed run = c.terminal ? run_at_terminal(args) : run_piped(args);
        std::string named = c.terminal ? "at a terminal" : "piped";
        for (const std::string& o : c.options) named += " " + o;
        EXPECT_EQ(run.status, 4) << named;
        if (c.real)
            EXPECT_GE(run.seconds, 0.95) << named;
        else
            EXPECT_LT(run.seconds, 30) << named;
    }
}

TEST(TimeChoice, RealTimeAndVirtualTimeTogetherAreAUsageError) {
    const auto run = kv::test::run_process(kovra + " run --realtime --virtual-time");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--realtime and --virtual-time exclude each other"), std::string::npos)
        << run.err;
}

}  // namespace
