#pragma once
// Writes a program image as a source of the language, from which the builder
// makes the same image again.
#include <string>
#include <utility>
#include <vector>

#include "image/program_image.h"

namespace kv {

struct DumpResult {
    std::string source;
    // Media files (name relative to the source, bytes) that the source names.
    std::vector<std::pair<std::string, std::string>> files;
    std::string error;  // empty when the image could be written as a source
    bool ok() const { return error.empty(); }
};

DumpResult dump_image(const ProgramImage& image);

}  // namespace kv
