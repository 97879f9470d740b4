/*
 * Passes each run on to the functions of programs.h, lending them the backend's files to find
 * argv[0].
 */
#include "platform/program_runner.h"

namespace kv {

ProgramRun SystemPrograms::run(const std::vector<std::string>& argv, bool wait) {
    return run_program(files_, argv, wait);
}

ProgramRun SystemPrograms::run_shell(const std::string& command, bool wait) {
    return run_shell_command(command, wait);
}

}  // namespace kv
