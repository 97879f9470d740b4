// `kovra run --sandbox DIR`: a program that tries every way out of its folder
// (tests/tools/sandbox_probe.kvs) reads and writes only inside it, starts no
// program and cannot set the clock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_process.h"

namespace {

namespace fs = std::filesystem;
const std::string kovra = KOVRA_EXE;
using kv::test::read_file;
using kv::test::run_process;
using kv::test::shell_quote;

// Whether this kernel has openat2 (Linux 5.6 and later); without it links
// are not followed at all, not even those that stay inside.
bool kernel_resolves() {
    struct open_how how {};
    how.flags = O_PATH | O_CLOEXEC;
    long fd = syscall(SYS_openat2, AT_FDCWD, ".", &how, sizeof how);
    if (fd >= 0) close(static_cast<int>(fd));
    return fd >= 0 || errno != ENOSYS;
}

TEST(Sandbox, TheProgramStaysInsideItsFolder) {
    const std::string dir = kv::test::temp_dir();
    fs::create_directories(dir + "/box/sub");
    fs::create_directories(dir + "/outside");
    std::ofstream(dir + "/box/inside.txt") << "inside\n";
    std::ofstream(dir + "/box/sub/nested.txt") << "nested\n";
    std::ofstream(dir + "/outside/secret.txt") << "secret\n";
    fs::create_symlink("../outside", dir + "/box/out");
    fs::create_symlink("/etc", dir + "/box/abs");
    fs::create_symlink("sub", dir + "/box/ok");
    fs::create_symlink("/etc/passwd", dir + "/box/passwd");
    const std::string probe = std::string(KOVRA_SOURCE_DIR) + "/tests/tools/sandbox_probe.kvs";
    auto built = run_process(kovra + " build " + probe + " -o " + dir + "/probe.kvi");
    ASSERT_EQ(built.status, 0) << built.err;

    // Started from `dir`: the image is named relative to where kovra started.
    auto r = run_process(
        "cd " + shell_quote(dir) + " && " + kovra +
        " run --headless --start-time '2024-05-01 12:00:00' --sandbox box probe.kvi " +
        shell_quote(dir + "/outside/secret.txt") + " " + shell_quote(dir + "/outside/planted.txt"));
    EXPECT_EQ(r.status, 0) << r.err;
    // Reads: the two files inside (one through a link that stays inside),
    // then nothing from any name that leads out.
    EXPECT_EQ(r.out,
              "[inside]0[nested]0" + std::string(kernel_resolves() ? "[nested]0" : "[]1") +
                  "[]1[]1[]1[]1[]1[]1[]1[]1[]1[]1[]1\n"
                  // Writes: "..\" at the top stays inside; the rest fail.
                  "0111\n"
                  // exec_wait fails as for a missing program; the clock stays.
                  "11\n"
                  "C:\\\n"
                  // The link out is no folder; the one inside is.
                  + std::string(kernel_resolves() ? "01\n" : "00\n") +
                  ".\r\n..\r\nabs\r\nescape.txt\r\ninside.txt\r\nok\r\nout\r\npasswd\r\nsub\r\n");
    EXPECT_EQ(read_file(dir + "/outside/secret.txt"), "secret\n");
    EXPECT_FALSE(fs::exists(dir + "/outside/planted.txt"));
    EXPECT_FALSE(fs::exists(dir + "/escape.txt"));
    EXPECT_EQ(read_file(dir + "/box/escape.txt"), "planted\r\n");
    EXPECT_FALSE(fs::exists(dir + "/box/ran.txt"));
    EXPECT_FALSE(fs::exists(dir + "/ran.txt"));
}

TEST(Sandbox, AMissingFolderIsAUsageError) {
    auto r = run_process(kovra + " run --sandbox /nonexistent/box");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("/nonexistent/box"), std::string::npos) << r.err;
    r = run_process(kovra + " run --sandbox /etc/passwd");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("not a directory"), std::string::npos) << r.err;
}

}  // namespace
