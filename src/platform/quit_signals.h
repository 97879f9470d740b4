#pragma once
// Signals and the orderly end of a run.
//
// Every catchable signal whose default would end the process (SIGINT,
// SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, the real-time signals ...)
// asks the program to end the normal way: the handler only notes the signal
// (and wakes a wait that polls file descriptors, through a pipe); the message
// queue turns the note into the quit message, so shutdown runs and pending
// file writes reach their files. Waits that block outside the message queue
// (a program run with exec_wait, a console read) watch the same pipe.
//
// SIGPIPE and SIGXFSZ end nothing: the write that caused them fails instead
// (console output is dropped, a file write raises the file error flag).
//
// Faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP) keep
// their default, and so does a signal that was ignored when the runtime
// started (nohup) or that has a handler of someone else's.
//
// When a signal has not been taken kQuitGraceSeconds after it came, the next
// one ends the process at once, so a program that no longer answers can
// still be stopped.
namespace kv {

inline constexpr int kQuitGraceSeconds = 5;

// SIGPIPE and SIGXFSZ only; as early as possible, before anything is written.
void install_failed_write_signals();
// Both kinds; from the start of the run on.
void install_quit_signals();
// Ends the program as a quit signal does (the message queues turn it into the
// quit message, so shutdown runs and pending writes reach their files); for a
// failure that the runtime itself finds in the middle of a run.
void request_quit();
// True once for each arrival of a quit signal; called by the message queues.
bool take_quit_signal();
// Whether a quit signal has arrived that no queue has taken yet (it stays there).
bool quit_signal_pending();
// The read end of the pipe that a signal writes a byte to (for a loop that
// waits in poll); -1 before install_quit_signals.
int quit_signal_fd();
// Waits until `fd` can be read or a quit signal arrives; false for the signal.
bool wait_readable_unless_quit(int fd);

}  // namespace kv
