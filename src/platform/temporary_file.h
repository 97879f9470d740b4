#pragma once
// Files of the runtime's own in the system's temporary folder ($TMPDIR, else
// /tmp): made with a name no other file has, holding given bytes, and
// deleted again by the runtime. A file still held when the process is ended
// at once (a second quit signal after the grace time) is deleted by the
// signal's handler, so no end of a run leaves one behind.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace kv {

// A new file named PREFIX followed by six characters, holding `bytes`; its
// path, or why it could not be made (a file that could not be written whole
// is deleted again). At most kHeldTemporaryFiles are held at once.
Result<std::string> write_temporary_file(std::string_view prefix, std::span<const uint8_t> bytes);
// Deletes a file that write_temporary_file made.
void delete_temporary_file(const std::string& path);

constexpr int kHeldTemporaryFiles = 4;

// For the quit signal's handler alone: deletes every held file
// (async-signal-safe).
void delete_temporary_files_now();

}  // namespace kv
