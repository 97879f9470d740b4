#pragma once
// The host's concern of running other programs. Programs rely on it, so every
// backend runs real programs by default; a backend that must not start any
// (a sandboxed run) uses the refusing part, which fails every start the way a
// missing program fails.
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/programs.h"

namespace kv {

class ProgramRunner {
  public:
    virtual ~ProgramRunner() = default;
    // Runs the program that argv[0] names (see programs.h).
    virtual ProgramRun run(const std::vector<std::string>& argv, bool wait) = 0;
    // Runs a command line through the shell.
    virtual ProgramRun run_shell(const std::string& command, bool wait) = 0;
};

// Real programs, found through the backend's file system.
class SystemPrograms final : public ProgramRunner {
  public:
    explicit SystemPrograms(FileSystem& files) : files_(files) {}
    ProgramRun run(const std::vector<std::string>& argv, bool wait) override;
    ProgramRun run_shell(const std::string& command, bool wait) override;

  private:
    FileSystem& files_;
};

// Starts nothing: every program is missing.
class RefusedPrograms final : public ProgramRunner {
  public:
    ProgramRun run(const std::vector<std::string>&, bool) override { return {}; }
    ProgramRun run_shell(const std::string&, bool) override { return {}; }
};

// The runner a backend's bundle gets: none starts when the run must start
// none, or when it is confined to a sandbox.
inline ProgramRunner& runner_for(bool refuse, const std::string& sandbox, RefusedPrograms& refused,
                                 SystemPrograms& system) {
    if (refuse || !sandbox.empty()) return refused;
    return system;
}

}  // namespace kv
