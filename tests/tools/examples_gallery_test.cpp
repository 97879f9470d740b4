// The gallery of examples/README.md is what the examples do: every example
// has its section there, and each is run headless from a folder of its own
// (not the examples' folder, so that it must find its media beside itself),
// with NAME.events where there is one; what it prints must be the section's
// ```output block and its last screenshot the section's picture,
// screenshots/NAME.png (support/screenshot_check.h: KOVRA_WRITE_SCREENSHOTS=1
// writes the pictures instead).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "support/run_process.h"
#include "support/screenshot_check.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using test::run_process;
using test::shell_quote;

const fs::path kExamples = fs::path(KOVRA_SOURCE_DIR) / "examples";

struct Section {
    std::string description, output, screenshot;
    bool has_output = false;
};

// The sections of the gallery by example name: "## [NAME.kvs](NAME.kvs)",
// a line or more of text, then a picture, an output block or both.
std::map<std::string, Section> gallery() {
    std::map<std::string, Section> sections;
    std::ifstream in(kExamples / "README.md");
    const std::regex heading(R"(^## \[([a-z0-9_]+)\.kvs\]\(\1\.kvs\)$)");
    const std::regex picture(R"(^!\[[^\]]*\]\((screenshots/[a-z0-9_]+\.png)\)$)");
    Section* current = nullptr;
    bool in_output = false;
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (in_output) {
            if (line == "```") {
                in_output = false;
            } else {
                current->output += line + "\n";
            }
        } else if (std::regex_match(line, m, heading)) {
            current = &sections[m[1]];
        } else if (!current) {
            continue;
        } else if (line == "```output") {
            in_output = current->has_output = true;
        } else if (std::regex_match(line, m, picture)) {
            current->screenshot = m[1];
        } else if (!line.empty()) {
            current->description += line + "\n";
        }
    }
    return sections;
}

TEST(ExamplesGallery, EveryExampleShowsWhatItDoesWhereverItRuns) {
    const std::map<std::string, Section> sections = gallery();
    int examples = 0;
    for (const auto& entry : fs::directory_iterator(kExamples)) {
        if (entry.path().extension() != ".kvs") continue;
        ++examples;
        const std::string name = entry.path().stem().string();
        const auto found = sections.find(name);
        ASSERT_NE(found, sections.end()) << name << ".kvs has no section in examples/README.md";
        const Section& s = found->second;
        EXPECT_FALSE(s.description.empty()) << name << ": a section without a line about it";
        ASSERT_TRUE(s.has_output || !s.screenshot.empty())
            << name << ": a section without a screenshot or an output";

        const std::string dir = test::temp_dir();
        const std::string shot = dir + "/shot.png";
        std::string command = "cd " + shell_quote(dir) + " && " + std::string(KOVRA_EXE) +
                              " run --headless --max-ticks 5000 --start-time " +
                              shell_quote("2026-03-14 15:09:26") + " --seed 12345";
        if (fs::exists(kExamples / (name + ".events")))
            command += " --events " + shell_quote((kExamples / (name + ".events")).string());
        if (!s.screenshot.empty()) command += " --screenshot " + shot;
        auto ran = run_process(command + " " + shell_quote(entry.path().string()));
        EXPECT_EQ(ran.err, "") << name;
        if (s.has_output) {
            EXPECT_EQ(ran.out, s.output) << name;
        }
        if (!s.screenshot.empty()) {
            EXPECT_EQ(test::check_screenshot((kExamples / s.screenshot).string(), shot), "")
                << name;
        }
    }
    EXPECT_EQ(examples, static_cast<int>(sections.size()))
        << "examples/README.md has a section of an example that is not there";
}

}  // namespace
}  // namespace kv
