// The music's temporary file in the system's temporary folder: it is there
// while a music plays, and gone when the program ends by itself and when a
// quit signal ends it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/run_process.h"

namespace kv {
namespace {

const std::string kovra = KOVRA_EXE;

// The music's files in `dir` (other libraries may keep folders of their own there).
std::vector<std::string> files_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().rfind("KVR", 0) == 0)
            names.push_back(e.path().filename().string());
    return names;
}

// A program that loops the example tune, then waits `seconds`, or for a key
// (which a headless run without events waits for until it is ended).
std::string built_program(const std::string& dir, int seconds) {
    const std::string source = dir + "/loop.kvs";
    std::ofstream(source) << "languages en\n"
                             "music tune = \"" KOVRA_SOURCE_DIR "/examples/media/tune.mid\"\n"
                             "function main \"Loop\"\n"
                             "define main\n"
                             "  oparam\n"
                             "  body\n"
                             "    music_loop tune\n"
                          << (seconds ? "    wait " + std::to_string(seconds) + "\n"
                                      : std::string("    key_vkey_wait\n"));
    const std::string image = dir + "/loop.kvi";
    auto built = test::run_process(kovra + " build " + source + " -o " + image);
    EXPECT_EQ(built.status, 0) << built.err;
    return image;
}

TEST(MusicTemporaryFile, GoneWhenTheProgramEnds) {
    const std::string dir = test::temp_dir();
    const std::string image = built_program(dir, 5);
    const std::string tmp = test::temp_dir();
    auto run = test::run_process("TMPDIR=" + tmp + " " + kovra + " run --headless " + image);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(files_in(tmp).empty());
}

TEST(MusicTemporaryFile, ThereWhileTheMusicPlaysAndGoneAfterAQuitSignal) {
    const std::string dir = test::temp_dir();
    const std::string image = built_program(dir, 0);
    const std::string tmp = test::temp_dir();
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("TMPDIR", tmp.c_str(), 1);
        unsetenv("DISPLAY");
        execl(kovra.c_str(), "kovra", "run", "--headless", image.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    std::vector<std::string> seen;
    for (int i = 0; i < 2000 && seen.empty(); ++i) {
        seen = files_in(tmp);
        if (seen.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].rfind("KVR", 0), 0u);
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_TRUE(files_in(tmp).empty());
}

}  // namespace
}  // namespace kv
