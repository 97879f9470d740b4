#pragma once
// `kovra build` and `kovra dump`: between program images and their sources.
#include <string>
#include <vector>

namespace kv {

int command_build(const std::vector<std::string>& args);
int command_dump(const std::vector<std::string>& args);

extern const char kBuildHelp[];
extern const char kDumpHelp[];

}  // namespace kv
