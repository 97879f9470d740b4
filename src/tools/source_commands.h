#pragma once
// `kovra build` and `kovra dump`: between program images and their sources.
#include <optional>
#include <string>
#include <vector>

namespace kv {

int command_build(const std::vector<std::string>& args);

// The image built from the source file `source`; nothing after its errors
// were listed on stderr (FILE:LINE:COLUMN: message).
// Warnings are listed too; with `strict` they count as errors.
std::optional<std::string> build_source_file(const std::string& source, bool strict = false);
// Where `kovra build SOURCE` writes the image: SOURCE with the extension .kvi.
std::string image_path_for(const std::string& source);
int command_dump(const std::vector<std::string>& args);

extern const char kBuildHelp[];
extern const char kDumpHelp[];

}  // namespace kv
