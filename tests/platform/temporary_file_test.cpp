// The runtime's own temporary files: made in $TMPDIR with the prefix,
// holding their bytes, deleted by the runtime or, at a forced end, by the
// signal handler's sweep.
#include "platform/temporary_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "support/temp_tree.h"

namespace kv {
namespace {

TEST(TemporaryFiles, MadeInTheTemporaryFolderAndDeletedAgain) {
    test::TempTree tree;
    setenv("TMPDIR", tree.root().c_str(), 1);
    const uint8_t bytes[] = {'M', 'T', 'h', 'd'};
    Result<std::string> a = write_temporary_file("KVR", bytes);
    Result<std::string> b = write_temporary_file("KVR", bytes);
    unsetenv("TMPDIR");
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_EQ(std::filesystem::path(*a).parent_path(), tree.root());
    EXPECT_EQ(std::filesystem::path(*a).filename().string().rfind("KVR", 0), 0u);
    EXPECT_EQ(tree.read(std::filesystem::path(*a).filename()), "MThd");
    delete_temporary_file(*a);
    EXPECT_FALSE(std::filesystem::exists(*a));
    // The sweep of a forced end deletes what is still held.
    delete_temporary_files_now();
    EXPECT_FALSE(std::filesystem::exists(*b));
    delete_temporary_file(*b);
}

TEST(TemporaryFiles, AFolderThatCannotBeWrittenFails) {
    setenv("TMPDIR", "/nonexistent/folder", 1);
    const uint8_t bytes[] = {1};
    Result<std::string> made = write_temporary_file("KVR", bytes);
    unsetenv("TMPDIR");
    EXPECT_FALSE(made);
}

}  // namespace
}  // namespace kv
