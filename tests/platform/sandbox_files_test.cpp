// The file layer confined to a folder: no name reaches a file outside it,
// whether by "..", an absolute path, a drive, a UNC name or a symbolic link,
// and no file is made outside it. Both ways of resolving are checked: the
// kernel's (openat2) and the walk that follows no link.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <string>

#include "platform/linux_files.h"
#include "support/temp_tree.h"

namespace kv {
namespace {

// Whether this kernel has openat2 (Linux 5.6 and later).
bool kernel_resolves() {
    struct open_how how {};
    how.flags = O_PATH | O_CLOEXEC;
    long fd = syscall(SYS_openat2, AT_FDCWD, ".", &how, sizeof how);
    if (fd >= 0) close(static_cast<int>(fd));
    return fd >= 0 || errno != ENOSYS;
}

class SandboxFiles : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        tree.write("box/inside.txt", "inside");
        tree.write("box/sub/nested.txt", "nested");
        tree.write("outside/secret.txt", "secret");
        std::filesystem::create_symlink("../outside", tree.path("box/out"));
        std::filesystem::create_symlink(tree.path("outside"), tree.path("box/far"));
        std::filesystem::create_symlink(tree.path("outside/secret.txt"), tree.path("box/secret"));
        std::filesystem::create_symlink("sub", tree.path("box/near"));
        const kv::Result<void> confined = files.confine_to(tree.path("box"), GetParam());
        ASSERT_TRUE(confined) << confined.error();
    }
    // What reading the file gives: its bytes, or "-" when it cannot be opened.
    std::string read(const std::string& name) {
        FileHandle f = files.open_read(name);
        if (f == kNoFile) return "-";
        char buffer[64];
        int64_t n = files.read_at(f, 0, buffer, sizeof buffer);
        files.close(f);
        return std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
    }

    test::TempTree tree;
    test::CurrentDirectory back{"/"};
    LinuxFileSystem files;
};

// A file chosen in a dialog, named by its host path, is the drive path the
// program uses inside the box, and no name at all outside it.
TEST_P(SandboxFiles, AHostPathInsideTheBoxHasADriveNameAndOneOutsideHasNone) {
    const std::string box = std::filesystem::canonical(tree.path("box")).string();
    EXPECT_EQ(files.windows_name(box + "/sub/nested.txt"), "C:\\sub\\nested.txt");
    EXPECT_EQ(files.windows_name(box), "C:\\");
    EXPECT_EQ(files.windows_name(box + "/new.txt"), "C:\\new.txt");
    for (const std::string& path :
         {std::filesystem::canonical(tree.path("outside")).string() + "/secret.txt",
          box + "x/a.txt", std::string("/etc/passwd"), std::string("relative.txt"),
          std::string()})
        EXPECT_EQ(files.windows_name(path), "") << path;
}

TEST_P(SandboxFiles, NoNameReadsAFileOutside) {
    EXPECT_EQ(read("inside.txt"), "inside");
    EXPECT_EQ(read("SUB\\NESTED.TXT"), "nested");
    EXPECT_EQ(read("C:\\sub\\nested.txt"), "nested");
    const std::string outside = tree.path("outside/secret.txt");
    for (const std::string& name :
         {std::string("..\\outside\\secret.txt"), std::string("../outside/secret.txt"),
          std::string("C:\\..\\..\\outside\\secret.txt"),
          std::string("sub\\..\\..\\outside\\secret.txt"), outside, "C:" + outside,
          std::string("\\\\server\\share\\secret.txt"), std::string("D:\\outside\\secret.txt"),
          std::string("out\\secret.txt"), std::string("far\\secret.txt"), std::string("secret"),
          std::string("/etc/passwd")})
        EXPECT_EQ(read(name), "-") << name;
    // A link that stays inside is followed where the kernel resolves names.
    EXPECT_EQ(read("near\\nested.txt"), GetParam() && kernel_resolves() ? "nested" : "-");
}

TEST_P(SandboxFiles, NothingIsMadeOrChangedOutside) {
    for (const std::string& name : {std::string("out\\planted.txt"),
                                    std::string("far\\planted.txt"), std::string("secret")}) {
        EXPECT_EQ(files.open_write(name), kNoFile) << name;
        EXPECT_FALSE(files.create_file(name)) << name;
    }
    EXPECT_FALSE(files.create_directory("out\\made"));
    EXPECT_FALSE(files.create_directory("far\\made"));
    EXPECT_FALSE(files.delete_file("out\\secret.txt"));
    EXPECT_FALSE(files.copy_file("out\\secret.txt", "copy.txt"));
    EXPECT_FALSE(files.copy_file("inside.txt", "out\\copy.txt"));
    EXPECT_FALSE(files.move_file("inside.txt", "far\\moved.txt"));
    EXPECT_FALSE(files.move_file("out\\secret.txt", "moved.txt"));
    EXPECT_FALSE(files.set_attributes("out\\secret.txt", file_attribute::kReadOnly));
    EXPECT_FALSE(files.info("far\\secret.txt").has_value());
    EXPECT_TRUE(files.find("out\\*.*").empty());
    EXPECT_FALSE(files.set_current_directory("far"));
    // ".." at the top stays at the top, as on a drive's root.
    EXPECT_TRUE(files.set_current_directory("..\\.."));
    EXPECT_EQ(files.current_directory(), "C:\\");
    EXPECT_EQ(tree.read("outside/secret.txt"), "secret");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree.path("outside")),
                            std::filesystem::directory_iterator()),
              1);
    // Inside, everything works.
    EXPECT_TRUE(files.create_file("made.txt"));
    EXPECT_TRUE(files.copy_file("inside.txt", "sub\\copy.txt"));
    EXPECT_TRUE(files.move_file("made.txt", "sub\\made.txt"));
    EXPECT_EQ(tree.read("box/sub/copy.txt"), "inside");
    EXPECT_TRUE(tree.exists("box/sub/made.txt"));
}

INSTANTIATE_TEST_SUITE_P(Resolving, SandboxFiles, ::testing::Values(true, false),
                         [](const auto& info) {
                             return std::string(info.param ? "Kernel" : "Walk");
                         });

}  // namespace
}  // namespace kv
