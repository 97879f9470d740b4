#include "platform/module_folders.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

// Why a folder or module file may be changed by someone other than this
// user and root; empty when it may not.
std::string writable_by_others(const struct stat& st) {
    if (st.st_uid != 0 && st.st_uid != geteuid()) return "it belongs to another user";
    if (st.st_mode & S_IWOTH) return "anyone may write it";
    if ((st.st_mode & S_IWGRP) && st.st_gid != 0 && st.st_gid != getegid())
        return "another group may write it";
    return {};
}

}  // namespace

std::string real_path(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

bool lies_in(const std::string& path, const std::string& folder) {
    if (folder.empty() || path.empty()) return false;
    if (folder == "/" || path == folder) return true;
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

Result<std::string> trusted_module_file(const std::string& folder, const std::string& file,
                                        const std::string& sandbox) {
    const std::string real = real_path(folder);
    struct stat st{};
    if (real.empty() || stat(real.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return failure("not in " + folder);
    if (lies_in(real, sandbox)) return failure("not taken from " + folder + " (inside the sandbox)");
    if (std::string why = writable_by_others(st); !why.empty())
        return failure("not taken from " + folder + " (" + why + ")");
    // The file itself, not what a link in its place would lead to.
    const std::string path = real + "/" + file;
    if (lstat(path.c_str(), &st) != 0) return failure("not in " + folder);
    if (!S_ISREG(st.st_mode)) return failure("not taken from " + path + " (not a regular file)");
    if (std::string why = writable_by_others(st); !why.empty())
        return failure("not taken from " + path + " (" + why + ")");
    return path;
}

}  // namespace kv
