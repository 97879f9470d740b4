#pragma once
// Starting other programs. A command line is split into words the way
// Windows programs split theirs; the first word names the
// program, which is looked for as a file (Windows-style names allowed), then
// in the current directory and along PATH. Nothing else is added to the
// command line, and no shell sees it unless the caller asks for one.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"

namespace kv {

// Quotes group blanks into a word; backslashes are literal unless they stand
// before a quote (2n backslashes and a quote: n backslashes, the quote
// toggles; 2n + 1: n backslashes and a literal quote). The first word takes
// quotes only as grouping.
std::vector<std::string> split_command_line(const std::string& command_line);

// The host path of the program that `word` names, or empty; names with a
// folder or a drive are looked up through `files`.
std::string find_program(FileSystem& files, const std::string& word);

struct ProgramRun {
    bool started = false;
    uint32_t exit_code = 0;  // of a program waited for; 128 + n after signal n
    // A quit signal ended the wait: the program was sent SIGTERM and runs on
    // unwaited for, and the run is to end.
    bool interrupted = false;
};

// Runs the program named by argv[0] with these arguments (UTF-8). Without
// `wait` the program runs on in a session of its own. A wait ends early when
// a quit signal arrives (see quit_signals.h).
ProgramRun run_program(FileSystem& files, const std::vector<std::string>& argv, bool wait);
// Runs `command` through /bin/sh -c.
ProgramRun run_shell_command(const std::string& command, bool wait);

// Collects programs started without waiting that have ended since (each run
// does this too), so that none lingers as a zombie.
void reap_finished_programs();

}  // namespace kv
