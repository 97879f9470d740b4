// Every program shown in docs/ builds and does what the page says it does.
//
// A page marks a whole program as a block fenced with ```kovra; the block
// fenced with ```output that follows it (before the next program) is what the
// program writes to standard output, an ```input block between them is its
// standard input and an ```events block its scripted input (`--events`). A
// picture shown after a program, ![...](images/NAME.png), is its screenshot
// when it ends: the run's screenshot must have the same pixels
// (KOVRA_WRITE_SCREENSHOTS=1 writes it instead, support/screenshot_check.h).
// A program shows an output or a screenshot, or both. Blocks fenced without a
// word are fragments and are not run.
//
// A program is run headless with a fixed start time (2026-03-14 15:09:26) and
// seed (12345), so dates and random numbers are the same on every run, in a
// folder of its own that holds a copy of examples/media: a program builds
// with the pictures and sounds it names as media/NAME.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support/run_process.h"
#include "support/screenshot_check.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using test::run_process;
using test::shell_quote;

const std::string kovra = KOVRA_EXE;

struct Example {
    std::string page;
    int line = 0;  // of the ```kovra fence
    std::string source, input, output, events, screenshot;
    bool has_output = false;
};

// The examples of one page, in order.
std::vector<Example> examples_of(const fs::path& page) {
    std::vector<Example> found;
    std::ifstream in(page);
    std::string line, kind, body;
    int number = 0, fence_line = 0;
    bool inside = false;
    const std::regex picture(R"(!\[[^\]]*\]\((images/[A-Za-z0-9_-]+\.png)\))");
    while (std::getline(in, line)) {
        ++number;
        if (line.rfind("```", 0) != 0) {
            if (inside) {
                body += line + "\n";
            } else if (std::smatch m; !found.empty() && found.back().screenshot.empty() &&
                                      std::regex_search(line, m, picture)) {
                found.back().screenshot = m[1];
            }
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
            found.push_back({page.filename().string(), fence_line, body, "", "", "", "", false});
        } else if (!found.empty() && !found.back().has_output) {
            if (kind == "input") found.back().input = body;
            if (kind == "events") found.back().events = body;
            if (kind == "output") {
                found.back().output = body;
                found.back().has_output = true;
            }
        }
    }
    return found;
}

TEST(DocsExamples, EveryProgramInTheDocsBuildsAndDoesWhatThePageShows) {
    const fs::path docs = fs::path(KOVRA_SOURCE_DIR) / "docs";
    const std::string dir = test::temp_dir();
    fs::copy(fs::path(KOVRA_SOURCE_DIR) / "examples" / "media", dir + "/media");
    int programs = 0, screenshots = 0;
    for (const auto& entry : fs::directory_iterator(docs)) {
        if (entry.path().extension() != ".md") continue;
        for (const Example& e : examples_of(entry.path())) {
            const std::string where = e.page + ":" + std::to_string(e.line);
            ++programs;
            ASSERT_TRUE(e.has_output || !e.screenshot.empty())
                << where << ": a program without an ```output block or a screenshot";
            if (e.screenshot.empty()) {
                EXPECT_FALSE(e.output.empty()) << where << ": a program that prints nothing";
            }
            const std::string source = dir + "/example.kvs", image = dir + "/example.kvi",
                              input = dir + "/example.in", events = dir + "/example.events",
                              shot = dir + "/example.png";
            std::ofstream(source, std::ios::binary) << e.source;
            std::ofstream(input, std::ios::binary) << e.input;
            auto built = run_process(kovra + " build " + source + " -o " + image);
            ASSERT_EQ(built.status, 0) << where << ": " << built.err;
            std::string command = "cd " + shell_quote(dir) + " && KOVRA_LANGUAGE=9 " + kovra +
                                  " run --headless --start-time " +
                                  shell_quote("2026-03-14 15:09:26") + " --seed 12345";
            if (!e.events.empty()) {
                std::ofstream(events, std::ios::binary) << e.events;
                command += " --events " + events;
            }
            if (!e.screenshot.empty()) {
                fs::remove(shot);
                command += " --screenshot " + shot;
            }
            auto ran = run_process(command + " " + image, input);
            EXPECT_EQ(ran.out, e.output) << where << " (stderr: " << ran.err << ")";
            if (!e.screenshot.empty()) {
                ++screenshots;
                EXPECT_EQ(test::check_screenshot((docs / e.screenshot).string(), shot), "")
                    << where;
            }
        }
    }
    EXPECT_GT(programs, 0) << "no ```kovra program found in " << docs;
    EXPECT_GT(screenshots, 0) << "no screenshot shown in " << docs;
}

}  // namespace
}  // namespace kv
