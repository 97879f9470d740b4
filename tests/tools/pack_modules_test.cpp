// kovra pack carries the modules the program can use and says which: the
// packed file's payload holds exactly those, by the elements the program
// names (and the window's module always).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/module_payload.h"
#include "support/run_process.h"

namespace {

// Takes small programs through build and pack, then checks the result twice: the line kovra pack
// prints, and the module names read back from the packed file. Both must agree with the same table
// row, so a message that differs from the real payload fails.
const std::string kovra = KOVRA_EXE;

// The names in the payload of a packed file, in order.
std::string payload_modules(const std::string& path) {
    const std::string file = kv::test::read_file(path);
    // Only the end of the file is handed over. The minimum keeps the start inside the buffer: a
    // 10-byte file gives a tail of at most 10, so the offset never goes below 0.
    const size_t tail = std::min<size_t>(file.size(), kv::kPayloadTailBytes);
    // The full file size goes along separately because the span covers just the tail.
    const kv::Result<kv::PayloadDirectory> payload = kv::read_payload_directory(
        {reinterpret_cast<const uint8_t*>(file.data()) + file.size() - tail, tail}, file.size());
    // The error becomes the returned text, so the failed comparison in the test shows the reason.
    if (!payload) return "no payload: " + payload.error();
    std::string names;
    for (const kv::PayloadEntry& m : payload->modules)
        names += (names.empty() ? "" : " ") + m.name;
    return names;
}

TEST(PackModules, APackedProgramCarriesTheModulesItsElementsUse) {
    // Order matters in both strings, since they are compared whole. The files named in the bodies
    // are not created here; the programs are built and packed but not run.
    const struct {
        const char* what;
        const char* body;
        const char* modules;  // in the payload
        const char* said;     // what kovra pack says after "carries the modules "
    } cases[] = {
        {"a console program", "    console_on\n    console_out \"1\\n\"\n", "desktop",
         "desktop (the window)"},
        {"text", "    textout text=\"Hi\" x=1 y=1\n", "text desktop",
         "text (textout), desktop (the window)"},
        {"pictures read from files", "    file_read \"x.jpg\"\n    b = file_picture\n    s = file_sprite\n",
         "desktop jpeg", "desktop (the window), jpeg (file_picture, file_sprite)"},
        {"sounds read from files", "    file_read \"x.mp3\"\n    n = file_sound\n",
         "mp3 wav-codecs desktop",
         "mp3 (file_sound), wav-codecs (file_sound), desktop (the window)"},
        {"the system's mixers", "    mixer_control \"Volume\"\n    mixer_value 0.5\n",
         "desktop alsa", "desktop (the window), alsa (mixer_control, mixer_value)"},
    };
    const std::string dir = kv::test::temp_dir();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case declares b, s and n, yet the console program expects only desktop, so
        // declaring a sprite or sound must not pull in a module by itself.
        std::ofstream(dir + "/p.kvs") << "function main \"Pack\"\n"
                                         "define main\n"
                                         "  background b\n"
                                         "  sprite s\n"
                                         "  sound n\n"
                                         "  body\n"
                                      << c.body;
        auto built = kv::test::run_process(kovra + " build " + dir + "/p.kvs -o " + dir + "/p.kvi");
        // Cases reuse the same file names, so a failed step leaves the test at once rather than
        // checking output left by the previous case.
        ASSERT_EQ(built.status, 0) << built.err;
        auto packed = kv::test::run_process(kovra + " pack " + dir + "/p.kvi -o " + dir + "/game");
        ASSERT_EQ(packed.status, 0) << packed.err;
        EXPECT_EQ(packed.out,
                  "kovra pack: " + dir + "/game carries the modules " + c.said + "\n");
        EXPECT_EQ(payload_modules(dir + "/game"), c.modules);
    }
}

}  // namespace
