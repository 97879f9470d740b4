// Dependencies in src/ run one way, from the bottom up (docs/architecture.md,
// "Layout and targets"). Every target exports all of src/ as its include
// folder, so the compiler accepts an include in the wrong direction; this test
// does not: it reads every #include "..." of src/ and fails on one that reaches
// from a folder into a folder above it, or sideways between two folders of the
// same layer (the subsystems, the two backends) that must not know each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Folder {
  const char* path;  // relative to src/; "" is src/ itself (main.cpp)
  int layer;         // lower layers never include higher ones
};

// The layers of src/, bottom first. Folders of one layer are independent.
constexpr Folder kFolders[] = {
    {"platform", 0},
    {"platform/codecs", 1},
    {"platform/text", 1},
    {"platform/headless", 2},
    {"platform/desktop", 2},
    {"process", 3},
    {"core", 4},
    {"library", 5},
    {"graphics", 6},
    {"audio", 6},
    {"devices", 6},
    {"window", 6},
    {"image", 7},
    {"interp", 8},
    {"runtime", 9},
    {"tools", 10},
    {"", 11},
};

// The folder a path below src/ belongs to: the longest listed prefix.
std::optional<Folder> folder_of(const std::string& relative) {
  std::optional<Folder> best;
  size_t best_length = 0;
  for (const Folder& folder : kFolders) {
    std::string prefix = folder.path;
    bool inside = prefix.empty() ? relative.find('/') == std::string::npos
                                 : relative.rfind(prefix + "/", 0) == 0;
    if (inside && (!best || prefix.size() > best_length)) {
      best = folder;
      best_length = prefix.size();
    }
  }
  return best;
}

struct Include {
  std::string from;  // the including file, relative to src/
  std::string to;    // the included file, relative to src/
  int line;
};

// Every quoted include of src/ that names a file of src/, resolved the way
// the compiler does: beside the including file first, then from src/.
std::vector<Include> includes_of_src(const fs::path& src) {
  static const std::regex include_line(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<Include> found;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const auto extension = entry.path().extension();
    if (extension != ".h" && extension != ".cpp") continue;
    std::ifstream in(entry.path());
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
      ++number;
      std::smatch match;
      if (!std::regex_search(text, match, include_line)) continue;
      fs::path target = entry.path().parent_path() / match[1].str();
      if (!fs::exists(target)) target = src / match[1].str();
      if (!fs::exists(target)) continue;  // a generated file of the build
      found.push_back({fs::relative(entry.path(), src).generic_string(),
                       fs::relative(fs::weakly_canonical(target), fs::canonical(src))
                           .generic_string(),
                       number});
    }
  }
  return found;
}

// Why an include breaks the direction, or nothing when it keeps it.
std::optional<std::string> violation(const Include& include) {
  auto from = folder_of(include.from);
  auto to = folder_of(include.to);
  if (!from || !to) return "a file outside the listed folders";
  if (std::string(from->path) == to->path) return std::nullopt;
  if (to->layer > from->layer) return "includes a higher layer";
  if (to->layer == from->layer) return "includes a folder of its own layer";
  return std::nullopt;
}

}  // namespace

TEST(IncludeDirection, TheRuleTellsUpwardAndSidewaysIncludes) {
  struct Case {
    const char* from;
    const char* to;
    bool allowed;
  };
  const Case cases[] = {
      {"interp/flow.cpp", "core/exec.h", true},
      {"platform/desktop/window.cpp", "platform/host.h", true},
      {"platform/host.h", "platform/headless/headless_backend.h", false},
      {"platform/desktop/window.cpp", "platform/headless/event_script.h", false},
      {"graphics/sprite_motion.cpp", "audio/sound_engine.h", false},
      {"core/exec.h", "interp/compiler.h", false},
      {"main.cpp", "tools/cli.h", true},
      {"tools/source/builder.cpp", "interp/compiler.h", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(!violation({c.from, c.to, 1}).has_value(), c.allowed)
        << c.from << " -> " << c.to;
  }
}

TEST(IncludeDirection, NoFileOfSrcIncludesUpwardOrSideways) {
  const fs::path src = fs::path(KOVRA_SOURCE_DIR) / "src";
  ASSERT_TRUE(fs::is_directory(src)) << src;
  const auto includes = includes_of_src(src);
  ASSERT_GT(includes.size(), 100u) << "the includes of src/ were not read";
  std::vector<std::string> wrong;
  for (const Include& include : includes) {
    if (auto why = violation(include)) {
      wrong.push_back("src/" + include.from + ":" + std::to_string(include.line) + ": " +
                      *why + ": " + include.to);
    }
  }
  std::sort(wrong.begin(), wrong.end());
  std::string report;
  for (const auto& line : wrong) report += line + "\n";
  EXPECT_TRUE(wrong.empty()) << report;
}
