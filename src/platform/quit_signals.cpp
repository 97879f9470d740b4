#include "platform/quit_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace kv {

namespace {

std::atomic<bool> quit_requested{false};
int wake_pipe[2] = {-1, -1};

void note_quit(int) {
    int saved = errno;
    quit_requested.store(true);
    if (wake_pipe[1] >= 0) {
        char byte = 1;
        ssize_t ignored = write(wake_pipe[1], &byte, 1);
        (void)ignored;
    }
    errno = saved;
}

}  // namespace

void install_quit_signals() {
    if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        wake_pipe[0] = wake_pipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = note_quit;
    sigemptyset(&action.sa_mask);
    // The first signal asks; the handler is then gone, so a second one ends
    // a program that no longer answers.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        sigaction(s, &action, nullptr);
}

bool take_quit_signal() {
    if (!quit_requested.exchange(false)) return false;
    if (wake_pipe[0] >= 0) {
        char drain[16];
        while (read(wake_pipe[0], drain, sizeof drain) > 0) {
        }
    }
    // Ready for the next request once this one is taken.
    install_quit_signals();
    return true;
}

int quit_signal_fd() {
    return wake_pipe[0];
}

}  // namespace kv
