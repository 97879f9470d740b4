#pragma once
// `kovra build` and `kovra dump`: between program images and their sources.
#include <optional>
#include <string>
#include <vector>

#include "core/notices.h"

namespace kv {

int command_build(const std::vector<std::string>& args);

// A source built in memory: the image and its line table.
struct BuiltSource {
    std::string image;
    std::vector<SourcePlace> places;  // of each PROGRAM item
};

// The image built from the source file `source`; nothing after its errors
// were listed on stderr (FILE:LINE:COLUMN: message).
// Warnings are listed too; with `strict` they count as errors.
std::optional<BuiltSource> build_source_file(const std::string& source, bool strict = false);

// The source beside an image IMAGE.kvi: IMAGE.kvs; empty for other names.
std::string source_beside(const std::string& image_path);
// The line table of the source beside `image_path`, when that source builds
// to exactly the bytes of the image (nothing is shown); empty otherwise.
std::vector<SourcePlace> places_of_source_beside(const std::string& image_path);
// Where `kovra build SOURCE` writes the image: SOURCE with the extension .kvi.
std::string image_path_for(const std::string& source);
int command_dump(const std::vector<std::string>& args);

extern const char kBuildHelp[];
extern const char kDumpHelp[];

}  // namespace kv
