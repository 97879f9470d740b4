#pragma once
// A virtual X server (Xvfb) on a display number it picks itself, so tests
// that run at the same time never meet on one server; ended with the object.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace kv::test {

class VirtualScreen {
  public:
    // `screen` is Xvfb's screen form, "WIDTHxHEIGHTxDEPTH".
    explicit VirtualScreen(const std::string& screen = "1024x768x24") {
        // A server can lose the race for a display number to another test's
        // server starting at the same moment: try again before giving up.
        for (int attempt = 0; attempt < 3 && name_.empty(); ++attempt) start(screen);
    }
    ~VirtualScreen() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    // ":N", or empty when no server could be started.
    const std::string& name() const { return name_; }

  private:
    void start(const std::string& screen) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            // The server ends with the test even when the test dies without
            // running its destructors, and never holds the test's output
            // open: a server left behind would keep the test runner waiting.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            int quiet = open("/dev/null", O_WRONLY);
            if (quiet >= 0) {
                dup2(quiet, STDOUT_FILENO);
                dup2(quiet, STDERR_FILENO);
            }
            execlp("Xvfb", "Xvfb", "-displayfd", std::to_string(fds[1]).c_str(), "-screen", "0",
                   screen.c_str(), "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char buffer[32] = {};
        // The server writes its display number once it takes clients.
        ssize_t n = pid_ > 0 ? read(fds[0], buffer, sizeof buffer - 1) : 0;
        close(fds[0]);
        if (n > 1) {
            name_ = ":" + std::string(buffer, static_cast<size_t>(n - 1));
        } else if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

    pid_t pid_ = -1;
    std::string name_;
};

}  // namespace kv::test
