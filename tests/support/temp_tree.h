#pragma once
// A temporary directory tree for tests of the file layer, removed again at
// the end (read-only files and directories included).
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace kv::test {

class TempTree {
  public:
    TempTree() {
        char name[] = "/tmp/kovra-files-XXXXXX";
        root_ = mkdtemp(name) ? name : "";
    }
    ~TempTree() {
        std::error_code ignored;
        for (auto& entry : std::filesystem::recursive_directory_iterator(root_, ignored))
            chmod(entry.path().c_str(), entry.is_directory() ? 0755 : 0644);
        std::filesystem::remove_all(root_, ignored);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& root() const { return root_; }
    std::string path(const std::string& relative) const { return root_ + "/" + relative; }

    // Writes a file (and its directories) below the root.
    void write(const std::string& relative, const std::string& bytes) const {
        std::filesystem::path p = path(relative);
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    std::string read(const std::string& relative) const {
        std::ifstream in(path(relative), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool exists(const std::string& relative) const {
        struct stat st;
        return lstat(path(relative).c_str(), &st) == 0;
    }

  private:
    std::string root_;
};

// Changes the current directory for one test and back again afterwards.
class CurrentDirectory {
  public:
    explicit CurrentDirectory(const std::string& dir) {
        char buffer[4096];
        saved_ = getcwd(buffer, sizeof buffer) ? buffer : "/";
        if (chdir(dir.c_str()) != 0) saved_.clear();
    }
    ~CurrentDirectory() {
        if (!saved_.empty() && chdir(saved_.c_str()) != 0) {
        }
    }

  private:
    std::string saved_;
};

}  // namespace kv::test
