// Where modules come from: never from a folder a boxed program or a stranger
// can write. A shared object planted beside a copied kovra or beside a
// packed program is never loaded, a packed program cut short does not run,
// and a sandbox that holds the build's folder keeps its modules out.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/library_module.h"
#include "platform/module_payload.h"
#include "support/run_process.h"

namespace {

namespace fs = std::filesystem;
using kv::test::run_process;
using kv::test::shell_quote;

const std::string kovra = KOVRA_EXE;
const std::string planted = KOVRA_PLANTED_MODULE;

void copy_executable(const std::string& from, const std::string& to) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    fs::permissions(to, fs::perms::owner_all);
}

// A program that draws text, so the text module is loaded; `before` runs first.
std::string text_program(const std::string& dir, const std::string& before = "") {
    const std::string source = dir + "/text.kvs";
    std::ofstream(source) << "map field = 4 3\n"
                             "function main \"T\"\n"
                             "define main\n"
                             "  body\n"
                             "    console_on\n" +
                                 before +
                                 "    textout textout_text=\"hi\" textout_x=1 textout_y=1\n"
                                 "    console_out \"drawn\\n\"\n";
    auto built = run_process(kovra + " build " + source + " -o " + dir + "/text.kvi");
    EXPECT_EQ(built.status, 0) << built.err;
    return dir + "/text.kvi";
}

struct PlantedRun {
    kv::test::ProcessResult run;
    bool planted_ran = false;
};

PlantedRun run_with_mark(const std::string& dir, const std::string& command) {
    const std::string mark = dir + "/planted-ran";
    fs::remove(mark);
    PlantedRun r;
    r.run = run_process("export KOVRA_PLANTED_MARK=" + shell_quote(mark) + "; " + command);
    r.planted_ran = fs::exists(mark);
    return r;
}

// A boxed program whose box holds a copy of kovra writes a data file as
// kovra-text.so beside it, then draws text: the copy takes no module from
// its own folder, so the planted code never runs; the run goes on without text.
TEST(ModuleSources, AModulePlantedInTheBoxBesideKovraIsNeverLoaded) {
    const std::string box = kv::test::temp_dir();
    copy_executable(kovra, box + "/kovra");
    fs::copy_file(planted, box + "/data.bin");
    const std::string image = text_program(box,
                                           "    file_read \"data.bin\"\n"
                                           "    file_write \"kovra-text.so\"\n"
                                           "    file_copy\n");
    PlantedRun r = run_with_mark(box, "cd " + shell_quote(box) + " && ./kovra run --sandbox . " +
                                          shell_quote(image));
    EXPECT_TRUE(fs::exists(box + "/kovra-text.so")) << "the program did not plant its module";
    EXPECT_FALSE(r.planted_ran) << r.run.err;
    EXPECT_EQ(r.run.status, 0) << r.run.err;
    EXPECT_EQ(r.run.out, "drawn\n");
    EXPECT_NE(r.run.err.find("the text module kovra-text.so could not be loaded"),
              std::string::npos)
        << r.run.err;

    // Outside a box too: a copy of kovra never looks beside itself, even at
    // a file only its user may write (as a download is).
    fs::copy_file(planted, box + "/kovra-text.so", fs::copy_options::overwrite_existing);
    fs::permissions(box + "/kovra-text.so", fs::perms::owner_read | fs::perms::owner_write);
    r = run_with_mark(box, "cd / && " + shell_quote(box + "/kovra") + " run " + shell_quote(image));
    EXPECT_FALSE(r.planted_ran) << r.run.err;
    EXPECT_EQ(r.run.out, "drawn\n");
}

// A box that holds the build's folder (where a build run in place takes its
// modules): the boxed program could write there, so the folder is not used.
TEST(ModuleSources, ASandboxHoldingTheModuleFolderKeepsItsModulesOut) {
    const std::string dir = kv::test::temp_dir();
    const std::string image = text_program(dir);
    const std::string build = fs::path(kovra).parent_path().string();
    auto boxed = run_process(kovra + " run --sandbox " + shell_quote(build) + " " + image);
    EXPECT_EQ(boxed.status, 0) << boxed.err;
    EXPECT_EQ(boxed.out, "drawn\n");
    EXPECT_NE(boxed.err.find("(inside the sandbox)"), std::string::npos) << boxed.err;
    EXPECT_EQ(std::count(boxed.err.begin(), boxed.err.end(), '\n'), 1) << boxed.err;

    // A box elsewhere leaves the build's folder in use.
    auto elsewhere = run_process(kovra + " run --sandbox " + dir + " " + image);
    EXPECT_EQ(elsewhere.status, 0) << elsewhere.err;
    EXPECT_EQ(elsewhere.err, "");
}

// A packed program whose file was cut short (a partial download) or had
// bytes added does not run: one line and 251, as a damaged image gives,
// whatever lies beside it. The intact one loads its modules from its own file.
TEST(ModuleSources, APackedProgramWithADamagedPayloadDoesNotRun) {
    const std::string dir = kv::test::temp_dir();
    const std::string image = text_program(dir);
    const std::string game = dir + "/game";
    ASSERT_EQ(run_process(kovra + " pack " + image + " -o " + game).status, 0);
    const std::string bytes = kv::test::read_file(game);
    fs::copy_file(planted, dir + "/kovra-text.so");

    PlantedRun whole = run_with_mark(dir, shell_quote(game));
    EXPECT_EQ(whole.run.status, 0) << whole.run.err;
    EXPECT_EQ(whole.run.out, "drawn\n");
    EXPECT_EQ(whole.run.err, "");
    EXPECT_FALSE(whole.planted_ran);

    struct Case {
        const char* what;
        std::string file;
    };
    const Case cases[] = {
        {"one byte short", bytes.substr(0, bytes.size() - 1)},
        // (Inside the modules: a cut into the runtime's own code is no longer a program.)
        {"cut inside its modules", bytes.substr(0, bytes.size() - 200000)},
        {"a byte added", bytes + "x"},
    };
    for (const Case& c : cases) {
        const std::string cut = dir + "/cut";
        std::ofstream(cut, std::ios::binary | std::ios::trunc) << c.file;
        fs::permissions(cut, fs::perms::owner_all);
        PlantedRun r = run_with_mark(dir, "cd " + shell_quote(dir) + " && ./cut");
        EXPECT_EQ(r.run.status, 251) << c.what << ": " << r.run.err;
        EXPECT_EQ(r.run.out, "") << c.what;
        EXPECT_EQ(std::count(r.run.err.begin(), r.run.err.end(), '\n'), 1) << r.run.err;
        EXPECT_NE(r.run.err.find("the packed program is damaged"), std::string::npos) << r.run.err;
        EXPECT_FALSE(r.planted_ran) << c.what;
    }
}

// The payload carries the modules the program can use (here the text
// renderer and the window's), in the order of the build's list, each with
// the bytes the build made (tools/pack_modules_test.cpp has the choice).
TEST(ModuleSources, APackedProgramCarriesItsModulesAsTheBuildMadeThem) {
    const std::string dir = kv::test::temp_dir();
    const std::string image = text_program(dir);
    ASSERT_EQ(run_process(kovra + " pack " + image + " -o " + dir + "/game").status, 0);
    const std::string bytes = kv::test::read_file(dir + "/game");
    auto directory = kv::read_payload_directory(
        {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, bytes.size());
    ASSERT_TRUE(directory) << directory.error();
    std::vector<std::string> packed;
    for (const kv::PayloadEntry& e : directory->modules) {
        packed.push_back(e.name);
        const std::string built =
            kv::test::read_file(fs::path(kovra).parent_path() / kv::module_file_name(e.name));
        EXPECT_TRUE(kv::module_bytes_match(e, built)) << e.name;
    }
    std::vector<std::string> expected;
    for (std::string_view name : kv::module_names())
        if (name == "text" || name == "desktop") expected.emplace_back(name);
    EXPECT_EQ(packed, expected);
}

}  // namespace
