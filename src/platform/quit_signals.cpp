#include "platform/quit_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <vector>

#include "platform/temporary_file.h"

namespace kv {

namespace {

std::atomic<bool> quit_requested{false};
// CLOCK_MONOTONIC seconds of the first signal not taken yet; 0: none.
std::atomic<long> first_untaken{0};
int wake_pipe[2] = {-1, -1};

long monotonic_seconds() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long>(now.tv_sec) + 1;  // never 0
}

void note_quit(int signal) {
    int saved = errno;
    long now = monotonic_seconds();
    long first = 0;
    if (!first_untaken.compare_exchange_strong(first, now) && now - first >= kQuitGraceSeconds) {
        // The program has not reached its end since the first signal: the
        // runtime's own temporary files go with it.
        delete_temporary_files_now();
        ::signal(signal, SIG_DFL);
        raise(signal);
    }
    quit_requested.store(true);
    if (wake_pipe[1] >= 0) {
        char byte = 1;
        ssize_t ignored = write(wake_pipe[1], &byte, 1);
        (void)ignored;
    }
    errno = saved;
}

// A failed write is reported by the write itself (EPIPE, EFBIG).
void note_failed_write(int) {}

// The signals whose default action ends the process and that a program may
// be sent from outside; faults are left out.
std::vector<int> ending_signals() {
    std::vector<int> list = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,
                             SIGALRM, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGXCPU};
#ifdef SIGSTKFLT
    list.push_back(SIGSTKFLT);
#endif
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
        list.push_back(s);
    return list;
}

// Installs `handler` unless the signal is ignored or handled by someone else.
// Without `restart` a blocking call that the signal interrupts fails with
// EINTR, so that a write to a stuck pipe, say, can give up.
void take_over(int signal, void (*handler)(int), bool restart) {
    struct sigaction old {};
    if (sigaction(signal, nullptr, &old) != 0) return;
    if (old.sa_flags & SA_SIGINFO) return;  // someone else's handler
    if (old.sa_handler != SIG_DFL && old.sa_handler != handler) return;
    struct sigaction action {};
    action.sa_handler = handler;
    sigfillset(&action.sa_mask);
    action.sa_flags = restart ? SA_RESTART : 0;
    sigaction(signal, &action, nullptr);
}

}  // namespace

void install_failed_write_signals() {
    take_over(SIGPIPE, note_failed_write, true);
    take_over(SIGXFSZ, note_failed_write, true);
}

void install_quit_signals() {
    if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        wake_pipe[0] = wake_pipe[1] = -1;
    install_failed_write_signals();
    for (int s : ending_signals())
        take_over(s, note_quit, false);
}

void request_quit() {
    quit_requested.store(true);
    if (wake_pipe[1] >= 0) {
        char byte = 1;
        ssize_t ignored = write(wake_pipe[1], &byte, 1);
        (void)ignored;
    }
}

bool take_quit_signal() {
    if (!quit_requested.exchange(false)) return false;
    if (wake_pipe[0] >= 0) {
        char drain[16];
        while (read(wake_pipe[0], drain, sizeof drain) > 0) {
        }
    }
    first_untaken.store(0);
    return true;
}

bool quit_signal_pending() {
    return quit_requested.load();
}

int quit_signal_fd() {
    return wake_pipe[0];
}

bool wait_readable_unless_quit(int fd) {
    for (;;) {
        if (quit_signal_pending()) return false;
        struct pollfd fds[2] = {{fd, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
        int n = poll(fds, wake_pipe[0] >= 0 ? 2 : 1, -1);
        if (n < 0 && errno != EINTR) return true;  // let the read itself report
        if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) return true;
    }
}

}  // namespace kv
