// Which folders may give the runtime a module: only one that belongs to the
// user or to root and that no one else may write, holding a regular module
// file that no one else may write, and never one inside the sandbox.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/module_folders.h"
#include "support/temp_tree.h"

namespace {

using kv::test::TempTree;

constexpr const char* kFile = "kovra-text.so";

// A folder `name` below the tree with a module file, both with these modes.
std::string module_folder(const TempTree& tree, const std::string& name, mode_t folder_mode,
                          mode_t file_mode) {
    tree.write(name + "/" + kFile, "module");
    chmod(tree.path(name + "/" + kFile).c_str(), file_mode);
    chmod(tree.path(name).c_str(), folder_mode);
    return tree.path(name);
}

TEST(ModuleFolders, OnlyAFolderNoOneElseCanWriteGivesAModule) {
    TempTree tree;
    const std::string good = module_folder(tree, "good", 0755, 0644);
    kv::Result<std::string> found = kv::trusted_module_file(good, kFile, "");
    ASSERT_TRUE(found) << found.error();
    EXPECT_EQ(*found, kv::real_path(good) + "/" + kFile);

    struct Case {
        const char* what;
        std::string folder;
        const char* why;
    };
    std::vector<Case> refused = {
        {"a folder that is not there", tree.path("none"), "not in"},
        {"a folder without the file", (tree.write("empty/x", ""), tree.path("empty")), "not in"},
        {"a folder anyone may write", module_folder(tree, "open", 0777, 0644),
         "(anyone may write it)"},
        {"a module file anyone may write", module_folder(tree, "open-file", 0755, 0666),
         "(anyone may write it)"},
    };
    // A link in the file's place (to a good module) is not the module.
    tree.write("linked/x", "");
    std::filesystem::create_symlink(good + "/" + kFile, tree.path(std::string("linked/") + kFile));
    refused.push_back({"a link in the file's place", tree.path("linked"), "(not a regular file)"});
    // A link to an open folder is judged by the folder it leads to.
    std::filesystem::create_symlink(tree.path("open"), tree.path("to-open"));
    refused.push_back({"a link to a folder anyone may write", tree.path("to-open"),
                       "(anyone may write it)"});
    if (geteuid() == 0) {
        // Owned by another user, or writable by a group that is not ours.
        const std::string theirs = module_folder(tree, "theirs", 0755, 0644);
        ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
        refused.push_back({"a folder of another user", theirs, "(it belongs to another user)"});
        const std::string group = module_folder(tree, "group", 0775, 0644);
        ASSERT_EQ(chown(group.c_str(), 0, 65534), 0);
        refused.push_back({"a folder another group may write", group,
                           "(another group may write it)"});
    }
    for (const Case& c : refused) {
        kv::Result<std::string> r = kv::trusted_module_file(c.folder, kFile, "");
        ASSERT_FALSE(r) << c.what << ": " << *r;
        EXPECT_NE(r.error().find(c.why), std::string::npos) << c.what << ": " << r.error();
    }
}

TEST(ModuleFolders, AFolderInsideTheSandboxIsNeverUsed) {
    TempTree tree;
    const std::string folder = module_folder(tree, "box/modules", 0755, 0644);
    const std::string box = kv::real_path(tree.path("box"));
    for (const std::string& sandbox : {box, kv::real_path(folder), std::string("/")}) {
        kv::Result<std::string> r = kv::trusted_module_file(folder, kFile, sandbox);
        ASSERT_FALSE(r) << sandbox;
        EXPECT_NE(r.error().find("(inside the sandbox)"), std::string::npos) << r.error();
    }
    // A box beside it, or one whose name only begins the same, leaves it in use.
    tree.write("box2/x", "");
    tree.write("bo/x", "");
    for (const char* other : {"box2", "bo"})
        EXPECT_TRUE(kv::trusted_module_file(folder, kFile, kv::real_path(tree.path(other))))
            << other;
    EXPECT_FALSE(kv::lies_in(box + "2/modules", box));
    EXPECT_TRUE(kv::lies_in(box + "/modules", box));
}

}  // namespace
