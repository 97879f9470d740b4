#pragma once
// The real media files that the readers' tests read: a folder of files made
// by other programs, kept outside the project. The tests look for it where
// KOVRA_TEST_CORPUS names, otherwise at ../shared/corpus beside the project
// (KOVRA_CORPUS_DIR); a test that needs it starts with
// KOVRA_SKIP_WITHOUT_CORPUS() and skips with a clear message when it is absent.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/run_process.h"

namespace kv::test {

inline const std::string& corpus_dir() {
    static const std::string dir = [] {
        const char* chosen = std::getenv("KOVRA_TEST_CORPUS");
        return std::string(chosen && *chosen ? chosen : KOVRA_CORPUS_DIR);
    }();
    return dir;
}

inline bool have_corpus() {
    std::error_code ignored;
    return std::filesystem::is_directory(corpus_dir(), ignored);
}

// The path of a corpus file, by its path inside the corpus.
inline std::string corpus_path(const std::string& name) {
    return corpus_dir() + "/" + name;
}

// The bytes of a corpus file.
inline std::string corpus_file(const std::string& name) {
    return read_file(corpus_path(name));
}

}  // namespace kv::test

#define KOVRA_SKIP_WITHOUT_CORPUS() \
    if (!::kv::test::have_corpus()) GTEST_SKIP() << "no media corpus at " << ::kv::test::corpus_dir()
