// The ways a run ends without the close box: no window can be made (the
// display cannot be opened), and the window is destroyed by another client.
// The second runs under a virtual X server of its own and skips when none
// can be started.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/module_payload.h"
#include "support/run_process.h"
#include "support/spawn.h"
#include "support/virtual_screen.h"

namespace {

using namespace std::chrono_literals;

const std::string kovra = KOVRA_EXE;

// A program that waits until it is ended, with return code 9.
std::string build_waiting_program() {
    const std::string dir = kv::test::temp_dir();
    std::ofstream(dir + "/waits.kvs") << "languages en\n"
                                         "function main \"Waiting window\"\n"
                                         "define main\n"
                                         "  oparam\n"
                                         "    return_code result\n"
                                         "  body\n"
                                         "    result = 9\n"
                                         "    wait 30\n";
    auto built =
        kv::test::run_process(kovra + " build " + dir + "/waits.kvs -o " + dir + "/waits.kvi");
    EXPECT_EQ(built.status, 0) << built.err;
    return dir + "/waits.kvi";
}

using kv::test::spawn;

bool output_of(const std::string& command, std::string& out) {
    out.clear();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    char buffer[256];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    return pclose(pipe) == 0;
}

TEST(WindowGone, NoDisplayEndsTheRunWithTheNoWindowCodeInOneLine) {
    const std::string image = build_waiting_program();
    auto run = kv::test::run_process("env -u WAYLAND_DISPLAY DISPLAY=:none-such " + kovra +
                                     " run " + image);
    EXPECT_EQ(run.status, 252) << run.err;
    // One line, that says how to run without a window.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find("--headless"), std::string::npos) << run.err;
}

// A window module that cannot be loaded (here: a packed program whose
// module bytes were damaged) ends the run before any window, in one line.
TEST(WindowGone, AWindowModuleThatCannotBeLoadedEndsWithTheNoWindowCode) {
    const std::string image = build_waiting_program();
    const std::string game = kv::test::temp_dir() + "/game";
    auto packed = kv::test::run_process(kovra + " pack " + image + " -o " + game);
    ASSERT_EQ(packed.status, 0) << packed.err;
    std::string bytes = kv::test::read_file(game);
    const size_t tail = std::min<size_t>(bytes.size(), kv::kPayloadTailBytes);
    auto directory = kv::read_payload_directory(
        {reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size() - tail, tail}, bytes.size());
    ASSERT_TRUE(directory) << directory.error();
    const kv::PayloadEntry* module = directory->find("desktop");
    ASSERT_NE(module, nullptr);
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(module->offset), 64, 'x');
    std::ofstream(game, std::ios::binary | std::ios::trunc) << bytes;

    auto run = kv::test::run_process("env -u WAYLAND_DISPLAY DISPLAY=:none-such " + game);
    EXPECT_EQ(run.status, 252) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find("window module kovra-desktop.so could not be loaded"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("--headless"), std::string::npos) << run.err;
    // Without a display, the same program runs headless without the module.
    auto headless = kv::test::run_process("env -u WAYLAND_DISPLAY -u DISPLAY " + game);
    EXPECT_EQ(headless.status, 9) << headless.err;

    // The image is checked before the window is made: a damaged one ends
    // with its own code first.
    const std::string image_bytes = kv::test::read_file(image);
    const size_t at = bytes.find(image_bytes.substr(0, 64));
    ASSERT_NE(at, std::string::npos);
    bytes[at] = 'X';
    std::ofstream(game, std::ios::binary | std::ios::trunc) << bytes;
    auto damaged = kv::test::run_process("env -u WAYLAND_DISPLAY DISPLAY=:none-such " + game);
    EXPECT_EQ(damaged.status, 251) << damaged.err;
    EXPECT_EQ(damaged.err.find("window module"), std::string::npos) << damaged.err;
}

TEST(WindowGone, AWindowDestroyedByAnotherClientEndsTheProgramAsTheCloseBox) {
    const std::string image = build_waiting_program();
    const kv::test::VirtualScreen server("640x480x24");
    const std::string& display = server.name();
    if (display.empty()) GTEST_SKIP() << "Xvfb cannot be started";
    setenv("DISPLAY", display.c_str(), 1);
    std::string window;
    bool answered = false;
    for (int i = 0; i < 100 && !answered; ++i) {
        answered = output_of("xdotool getmouselocation 2>/dev/null", window);
        if (!answered) std::this_thread::sleep_for(50ms);
    }
    if (!answered) GTEST_SKIP() << "no X server answered on " << display;

    const std::string err = kv::test::temp_dir() + "/err.txt";
    const pid_t run = spawn({"sh", "-c", "exec " + kovra + " run " + image + " 2>" + err});
    ASSERT_GT(run, 0);
    window.clear();
    for (int i = 0; i < 200 && window.empty(); ++i) {
        output_of("xdotool search --name '^Waiting window$' 2>/dev/null", window);
        if (window.empty()) std::this_thread::sleep_for(25ms);
    }
    if (window.empty()) kill(run, SIGKILL);
    ASSERT_FALSE(window.empty()) << "no window with the program's caption";
    std::string ignored;
    EXPECT_TRUE(output_of("xdotool windowclose " + window.substr(0, window.find('\n')), ignored));

    int status = 0;
    for (int i = 0; i < 200; ++i) {
        if (waitpid(run, &status, WNOHANG) == run) break;
        std::this_thread::sleep_for(25ms);
        if (i == 199) {
            kill(run, SIGKILL);
            waitpid(run, &status, 0);
            ADD_FAILURE() << "the program ran on after its window was destroyed";
        }
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 9);
    // GTK itself warns that the window went; the runtime never touches it again.
    EXPECT_EQ(kv::test::read_file(err).find("gtk_widget_get_window"), std::string::npos)
        << kv::test::read_file(err);
}

}  // namespace
