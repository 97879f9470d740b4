#pragma once
// SIGINT, SIGTERM and SIGHUP ask the program to end the normal way: the
// handler only notes the signal (and wakes a loop that polls file
// descriptors through a pipe); the message queue turns the note into the quit
// message, so shutdown runs and pending file writes reach their files. A
// second signal that arrives before the queue has taken the first ends the
// process at once, so a program that no longer answers can still be stopped.
namespace kv {

void install_quit_signals();
// True once for each arrival of a quit signal; called by the message queues.
bool take_quit_signal();
// The read end of the pipe that a signal writes a byte to (for a loop that
// waits in poll); -1 before install_quit_signals.
int quit_signal_fd();

}  // namespace kv
