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

// Each of these is loaded only by a module (or by ICU's loader).
constexpr std::initializer_list<const char*> kHeavy = {
    "libgtk",   "libgdk-3", "libSDL2",  "libX11",     "libglib",   "libpango",  "libcairo",
    "libharfbuzz", "libfontconfig", "libsndfile", "libmpg123", "libpng", "libjpeg", "libicu",
    "kovra-"};

// `definition`: what follows "define main" (locals, then the body).
std::string build_program(const std::string& name, const std::string& definition) {
    const std::string dir = kv::test::temp_dir();
    std::ofstream(dir + "/" + name + ".kvs") << "languages en\n"
                                                 "function main \"Libraries\"\n"
                                                 "define main\n" +
                                                     definition;
    auto built = kv::test::run_process(kovra + " build " + dir + "/" + name + ".kvs -o " + dir +
                                       "/" + name + ".kvi");
    EXPECT_EQ(built.status, 0) << built.err;
    return dir + "/" + name + ".kvi";
}

TEST(LibraryLoading, AHeadlessProgramThatPrintsALineLoadsNoHeavyLibrary) {
    const std::string print = build_program("print", "  body\n    console_on\n    console_out \"1\\n\"\n");
    std::string out;
    std::set<std::string> loaded = libraries_of("run --headless " + print, out);
    EXPECT_EQ(out, "1\n");
    ASSERT_FALSE(loaded.empty()) << "the dynamic linker reported no library";
    EXPECT_EQ(first_of(loaded, kHeavy), "");

    // Played in real time, its sounds need the system's audio device: the
    // desktop module and SDL come in.
    loaded = libraries_of("run --headless --realtime " + print, out);
    EXPECT_EQ(out, "1\n");
    EXPECT_NE(first_of(loaded, {"kovra-desktop.so"}), "");
    EXPECT_NE(first_of(loaded, {"libSDL2"}), "");
}

// What a program uses brings in its module, and only that one.
TEST(LibraryLoading, TextAndScreenshotsLoadTheirModulesOnly) {
    const std::string text = build_program("text", "  body\n    textout text=\"Hello\" x=1 y=1 h=0.75\n");
    std::string out;
    std::set<std::string> loaded = libraries_of("run --headless --max-ticks 3 " + text, out);
    EXPECT_NE(first_of(loaded, {"kovra-text.so"}), "");
    EXPECT_NE(first_of(loaded, {"libpango"}), "");
    // (Cairo brings libpng with it, but not the PNG module.)
    EXPECT_EQ(first_of(loaded, {"kovra-desktop", "kovra-png", "libgtk", "libSDL2"}), "");

    const std::string shot = kv::test::temp_dir() + "/shot.png";
    loaded = libraries_of("run --headless --max-ticks 3 --screenshot " + shot + " " + text, out);
    EXPECT_NE(first_of(loaded, {"kovra-png.so"}), "");
    EXPECT_NE(first_of(loaded, {"libpng"}), "");
    EXPECT_EQ(first_of(loaded, {"kovra-desktop", "kovra-jpeg", "libgtk", "libjpeg"}), "");
    EXPECT_EQ(kv::test::read_file(shot).substr(1, 3), "PNG");
}

}  // namespace

// A packed program copied alone loads the modules it carries, one after
// another: here the JPEG reader and then the text renderer.
TEST(LibraryLoading, APackedProgramLoadsSeveralModulesFromItsOwnFile) {
    const std::string jpeg = std::string(KOVRA_SOURCE_DIR) + "/examples/media/sky.jpg";
    const std::string image =
        build_program("pictures", "  background b\n"
                                  "  body\n"
                                  "    console_on\n"
                                  "    file_read \"" + jpeg + "\"\n"
                                  "    b = file_picture\n"
                                  "    console_out (text_format (picture_width b))\n"
                                  "    textout text=\"Hello\" x=1 y=1 h=0.75\n");
    const std::string dir = kv::test::temp_dir();
    ASSERT_EQ(kv::test::run_process(kovra + " pack " + image + " -o " + dir + "/game").status, 0);
    auto run = kv::test::run_process("env -u DISPLAY -u WAYLAND_DISPLAY " + dir + "/game");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    auto direct = kv::test::run_process("env -u DISPLAY -u WAYLAND_DISPLAY " + kovra + " run " +
                                        image);
    // The picture is 160 pixels wide: 5 tiles (the empty picture would be 1).
    EXPECT_EQ(direct.out, "5");
    EXPECT_EQ(run.out, direct.out);
}
