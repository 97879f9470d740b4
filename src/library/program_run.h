#pragma once
// Running other programs from a program: `exec` and `exec_wait`.
#include <cstdint>
#include <string_view>

#include "library/file_state.h"

namespace kv {

// Runs the command line (bytes of the current code page). A line that names a
// program runs it without a shell; else a drive ("D:") or "cd DIR" changes
// the current directory; else /bin/sh -c runs the line. The result: with
// `wait` the program's exit code, else 0; 1 (and the error flag) when nothing
// could be run or the directory not changed; 0 for an empty line. A quit
// signal during the wait ends it and the program's run (the end interrupt).
// Afterwards the console's title is the caption again, once a console is open.
uint32_t run_command(FileState& state, std::string_view command, bool wait);

}  // namespace kv
