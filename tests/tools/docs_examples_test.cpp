// Every program shown in docs/ builds and prints what the page says it prints.
//
// A page marks a whole program as a block fenced with ```kovra; the block
// fenced with ```output that follows it (before the next program) is what the
// program writes to standard output, and an ```input block between them is
// its standard input. Blocks fenced without a word are fragments and are not
// run. A program is run headless with a fixed start time (2026-03-14 15:09:26) and seed (12345), so dates
// and random numbers are the same on every run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/run_process.h"

namespace kv {
namespace {

using test::run_process;
using test::shell_quote;

const std::string kovra = KOVRA_EXE;

struct Example {
    std::string page;
    int line = 0;  // of the ```kovra fence
    std::string source, input, output;
    bool has_output = false;
};

// The examples of one page, in order.
std::vector<Example> examples_of(const std::filesystem::path& page) {
    std::vector<Example> found;
    std::ifstream in(page);
    std::string line, kind, body;
    int number = 0, fence_line = 0;
    bool inside = false;
    while (std::getline(in, line)) {
        ++number;
        if (line.rfind("```", 0) != 0) {
            if (inside) body += line + "\n";
            continue;
        }
        if (!inside) {
            inside = true;
            kind = line.substr(3);
            body.clear();
            fence_line = number;
            continue;
        }
        inside = false;
        if (kind == "kovra") {
            found.push_back({page.filename().string(), fence_line, body, "", "", false});
        } else if (!found.empty() && !found.back().has_output) {
            if (kind == "input") found.back().input = body;
            if (kind == "output") {
                found.back().output = body;
                found.back().has_output = true;
            }
        }
    }
    return found;
}

TEST(DocsExamples, EveryProgramInTheDocsBuildsAndPrintsWhatThePageShows) {
    const std::filesystem::path docs = std::filesystem::path(KOVRA_SOURCE_DIR) / "docs";
    const std::string dir = test::temp_dir();
    int programs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(docs)) {
        if (entry.path().extension() != ".md") continue;
        for (const Example& e : examples_of(entry.path())) {
            const std::string where = e.page + ":" + std::to_string(e.line);
            ++programs;
            ASSERT_TRUE(e.has_output) << where << ": a program without an ```output block";
            EXPECT_FALSE(e.output.empty()) << where << ": a program that prints nothing";
            const std::string source = dir + "/example.kvs", image = dir + "/example.kvi",
                              input = dir + "/example.in";
            std::ofstream(source, std::ios::binary) << e.source;
            std::ofstream(input, std::ios::binary) << e.input;
            auto built = run_process(kovra + " build " + source + " -o " + image);
            ASSERT_EQ(built.status, 0) << where << ": " << built.err;
            auto ran = run_process("KOVRA_LANGUAGE=9 " + kovra + " run --headless --start-time " +
                                       shell_quote("2026-03-14 15:09:26") + " --seed 12345 " + image,
                                   input);
            EXPECT_EQ(ran.out, e.output) << where << " (stderr: " << ran.err << ")";
        }
    }
    EXPECT_GT(programs, 0) << "no ```kovra program found in " << docs;
}

}  // namespace
}  // namespace kv
