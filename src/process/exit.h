#pragma once
// Ending the process. Every end goes through exit_process: it runs the
// registered exit steps (in reverse order of registration), flushes the
// standard streams and ends the process with the code. Besides a program's
// own return code the process ends with one of these (docs/command-line.md).
#include <string_view>

namespace kv {

enum ExitCode : int {
    kExitUsage = 2,           // the command line is wrong, or a file it names cannot be used
    kExitImageMissing = 251,  // colour-table resource or program image missing or damaged
    kExitNoWindow = 252,      // the main window cannot be created
    kExitNoMemory = 253,      // the memory manager cannot start, or memory is exhausted
};

using ExitStep = void (*)();
// Registers a step of the orderly stop (for example: restore the display).
void on_exit(ExitStep step);

[[noreturn]] void exit_process(int code);

// Makes the process end with `code` instead of the program's return code,
// for a run that a failure of the runner's own (a capture file that cannot
// be written) ends early while its shutdown still runs. The first call holds;
// the fatal codes above 250 still win.
void force_exit_status(int code);

// An end for a reason the user must see: `line` on stderr (through
// report_problem), then exit_process(code).
[[noreturn]] void exit_with_message(int code, std::string_view line);

// Memory exhaustion: reports the current language's out-of-memory caption and
// message (on stderr until dialogs exist) and exits with 253.
[[noreturn]] void exit_out_of_memory();

}  // namespace kv
