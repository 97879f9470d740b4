#pragma once
// The real media files beside the project (../shared/corpus); readers' tests
// skip with a clear message when the folder is absent.
#include <dirent.h>

#include <string>

#include "support/run_process.h"

namespace kv::test {

inline const std::string kCorpus = KOVRA_CORPUS_DIR;

inline bool have_corpus() {
    DIR* d = opendir(kCorpus.c_str());
    if (d) closedir(d);
    return d != nullptr;
}

// The bytes of a corpus file, by its path inside the corpus.
inline std::string corpus_file(const std::string& name) {
    return read_file(kCorpus + "/" + name);
}

}  // namespace kv::test

#define KOVRA_SKIP_WITHOUT_CORPUS() \
    if (!::kv::test::have_corpus()) GTEST_SKIP() << "no media corpus at " << ::kv::test::kCorpus
