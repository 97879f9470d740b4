#pragma once
// Whether a folder may give the runtime a module (library_module.h): only
// a folder, and a module file in it, that belong to this user or to root and
// that no one else may write, and never a folder inside the sandbox of a
// boxed run, which the boxed program may write.
#include <string>

#include "platform/result.h"

namespace kv {

// The real path of `path` (links resolved); empty when it does not exist.
std::string real_path(const std::string& path);

// Whether `path` is `folder` or lies inside it (both real paths; "/" holds
// everything, an empty one nothing).
bool lies_in(const std::string& path, const std::string& folder);

// The path of module file `file` in `folder`, or why it is not taken from
// there ("not in /usr/local/lib/kovra", "not taken from DIR (anyone may
// write it)"). `sandbox` is the real path of the box, or empty.
Result<std::string> trusted_module_file(const std::string& folder, const std::string& file,
                                        const std::string& sandbox);

}  // namespace kv
