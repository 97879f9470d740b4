// Which shared libraries a run maps: a program loads the window, sound,
// text and image libraries only when it uses them, so that a small headless
// program starts as fast as the C library lets it. Read from the dynamic
// linker's own report (LD_DEBUG=libs), which names every library it
// initialises, those loaded later included.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "support/run_process.h"

namespace {

const std::string kovra = KOVRA_EXE;

// The base names of the libraries the run initialised.
std::set<std::string> libraries_of(const std::string& arguments, std::string& out) {
    auto run = kv::test::run_process("env -u DISPLAY -u WAYLAND_DISPLAY LD_DEBUG=libs " + kovra +
                                     " " + arguments);
    out = run.out;
    std::set<std::string> names;
    std::istringstream lines(run.err);
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find("calling init: ");
        if (at == std::string::npos) continue;
        const std::string path = line.substr(at + 14);
        names.insert(path.substr(path.rfind('/') + 1));
    }
    return names;
}

// The first loaded library whose name starts with one of `prefixes`.
std::string first_of(const std::set<std::string>& loaded,
                     std::initializer_list<const char*> prefixes) {
    for (const std::string& name : loaded)
        for (const char* prefix : prefixes)
            if (name.rfind(prefix, 0) == 0) return name;
    return {};
}

constexpr std::initializer_list<const char*> kHeavy = {"libgtk", "libgdk-3", "libSDL2",
                                                        "kovra-desktop"};

TEST(LibraryLoading, AHeadlessProgramThatPrintsALineLoadsNoHeavyLibrary) {
    const std::string dir = kv::test::temp_dir();
    std::ofstream(dir + "/print.kvs") << "languages en\n"
                                         "function main \"Print\"\n"
                                         "define main\n"
                                         "  body\n"
                                         "    console_on\n"
                                         "    console_out \"1\\n\"\n";
    ASSERT_EQ(kv::test::run_process(kovra + " build " + dir + "/print.kvs -o " + dir + "/print.kvi")
                  .status,
              0);
    std::string out;
    std::set<std::string> loaded = libraries_of("run --headless " + dir + "/print.kvi", out);
    EXPECT_EQ(out, "1\n");
    ASSERT_FALSE(loaded.empty()) << "the dynamic linker reported no library";
    EXPECT_EQ(first_of(loaded, kHeavy), "");

    // Played in real time, its sounds need the system's audio device: the
    // desktop module and SDL come in.
    loaded = libraries_of("run --headless --realtime " + dir + "/print.kvi", out);
    EXPECT_EQ(out, "1\n");
    EXPECT_NE(first_of(loaded, {"kovra-desktop"}), "");
    EXPECT_NE(first_of(loaded, {"libSDL2"}), "");
}

}  // namespace
