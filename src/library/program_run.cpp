#include "library/program_run.h"

#include <cctype>

#include "core/exec.h"
#include "core/services.h"
#include "library/file_names.h"
#include "platform/host.h"
#include "platform/programs.h"

namespace kv {

namespace {

uint32_t change_directory(FileState& state, const std::string& name) {
    if (state.files().set_current_directory(host_name(name))) return 0;
    state.raise_error();
    return 1;
}

// The third byte decides: "cd.." and "CD\x" match, "cdrom" and a bare "cd" do not and go on to the
// shell.
bool starts_cd(const std::string& line) {
    return line.size() > 2 && std::tolower(static_cast<unsigned char>(line[0])) == 'c' &&
           std::tolower(static_cast<unsigned char>(line[1])) == 'd' &&
           (line[2] == '\t' || line[2] == ' ' || line[2] == '.' || line[2] == '\\');
}

// A quit signal ended the wait: the program ends here, the normal way, as
// the quit message would end it at its next look at the queue.
uint32_t end_of_run() {
    run().interrupts |= kInterruptEnd;
    return 0;
}

// `line`: the command without its leading blanks, not empty.
uint32_t start_command(FileState& state, const std::string& line, bool wait) {
    std::string host_line = host_name(line);
    ProgramRun run = host().programs.run(split_command_line(host_line), wait);
    if (run.interrupted) return end_of_run();
    if (run.started) return wait ? run.exit_code : 0;
    if (line.size() == 2 && line[1] == ':') return change_directory(state, line);
    if (starts_cd(line)) return change_directory(state, trim_blanks(line.substr(2)));
    run = host().programs.run_shell(host_line, wait);
    if (run.interrupted) return end_of_run();
    if (!run.started) {
        state.raise_error();
        return 1;
    }
    return wait ? run.exit_code : 0;
}

}  // namespace

uint32_t run_command(FileState& state, std::string_view command, bool wait) {
    size_t start = 0;
    while (start < command.size() && static_cast<unsigned char>(command[start]) <= 32)
        ++start;
    const std::string line(command.substr(start));
    if (line.empty()) return 0;
    const uint32_t result = start_command(state, line, wait);
    // The started program may have set a title of its own: the console's is
    // the caption again.
    services().restore_console_title();
    return result;
}

}  // namespace kv
