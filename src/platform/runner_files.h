#pragma once
// The files the runner itself reads and writes for a run (--events,
// --audio-out, --screenshot and --screenshots, --record). They open only as
// regular files, or as a new file: a FIFO, a device or a folder in their
// place is refused at once with the reason, where a plain open would wait
// forever for the other end of a FIFO or pour the run's output into a
// device. Writes are checked to the last byte.
#include <string>
#include <string_view>

#include "platform/result.h"

namespace kv {

// The whole of a regular file.
Result<std::string> read_runner_file(const std::string& path);

// Whether `path` can be written as a runner file later: missing, or a
// regular file (checked before a run that writes it only at its end).
Result<void> check_runner_output(const std::string& path);

// A descriptor for writing `path` from its start: a new file, or an existing
// regular one emptied. The caller closes it.
Result<int> create_runner_file(const std::string& path);

// Writes every byte of `bytes` to `fd`, going on after a part write or a
// signal; the reason when the file takes no more (a full disk, the file size
// limit).
Result<void> write_all(int fd, std::string_view bytes);
// The same at `offset`, leaving the file's position where it was.
Result<void> write_all_at(int fd, std::string_view bytes, long long offset);

// A whole file written at once (create, write, close), each step checked.
Result<void> write_runner_file(const std::string& path, std::string_view bytes);

}  // namespace kv
