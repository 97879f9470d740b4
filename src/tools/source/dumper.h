#pragma once
// Writes a program image as a source of the language, from which the builder
// makes the same image again.
#include <string>
#include <utility>
#include <vector>

#include "image/program_image.h"
#include "platform/result.h"

namespace kv {

struct DumpedSource {
    std::string source;
    // Media files (name relative to the source, bytes) that the source names.
    std::vector<std::pair<std::string, std::string>> files;
};

// A failure when the image cannot be written as a source.
Result<DumpedSource> dump_image(const ProgramImage& image);

}  // namespace kv
