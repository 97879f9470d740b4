#pragma once
// Runs a command line through the shell and captures what it printed.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kv::test {

struct ProcessResult {
    int status = -1;  // exit status, or -1 when the process did not exit normally
    std::string out;
    std::string err;
};

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A fresh, empty directory for one test's files, removed when the test
// program ends.
inline std::string temp_dir() {
    struct Made {
        std::vector<std::string> dirs;
        ~Made() {
            std::error_code ignored;
            for (const auto& d : dirs)
                std::filesystem::remove_all(d, ignored);
        }
    };
    static Made made;
    char name[] = "/tmp/kovra-test-XXXXXX";
    if (!mkdtemp(name)) return "/tmp";
    made.dirs.push_back(name);
    return name;
}

inline std::string shell_quote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Standard input comes from `input` (default: nothing). The command never sees
// a display, so a run is headless wherever the tests run.
inline ProcessResult run_process(const std::string& command_line,
                                 const std::string& input = "/dev/null") {
    static const std::string dir = temp_dir();
    const std::string out = dir + "/stdout", err = dir + "/stderr";
    int raw = std::system(("unset DISPLAY WAYLAND_DISPLAY; " + command_line + " <" +
                           shell_quote(input) + " >" + out + " 2>" + err)
                              .c_str());
    ProcessResult r;
    r.status = (raw != -1 && WIFEXITED(raw)) ? WEXITSTATUS(raw) : -1;
    r.out = read_file(out);
    r.err = read_file(err);
    return r;
}

// Writes `source` as DIR/NAME.kvs and builds DIR/NAME.kvi from it with the
// kovra executable `kovra`; the build's result, for the test to check.
inline ProcessResult build_source(const std::string& kovra, const std::string& dir,
                                  const std::string& name, const std::string& source) {
    const std::string base = dir + "/" + name;
    std::ofstream(base + ".kvs") << source;
    return run_process(kovra + " build " + base + ".kvs -o " + base + ".kvi");
}

}  // namespace kv::test
