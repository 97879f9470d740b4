/*
 * Splits command lines into words, finds programs on the host and starts them with posix_spawn,
 * waiting when asked. Both ways to run a program meet in spawn, which first collects finished
 * children and, after a wait, turns the status into an exit code. Children left running, by
 * request or because a quit signal cut the wait short, go into one process-wide list that
 * reap_finished_programs clears as they end. The list has no lock, so the calls that touch it
 * belong on one thread.
 */
#include "platform/programs.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "platform/quit_signals.h"

extern char** environ;

namespace kv {

namespace {

std::vector<pid_t> running_unwaited;

bool blank(char c) {
    return c == ' ' || c == '\t';
}

// A link to a program counts, since stat follows it. The regular-file test turns down directories,
// whose execute bit would pass access.
bool executable_file(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

bool ends_with_exe(const std::string& word) {
    if (word.size() < 4) return false;
    std::string tail = word.substr(word.size() - 4);
    for (char& c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".exe";
}

std::string find_exactly(FileSystem& files, const std::string& word) {
    // A word with a folder or a drive names one place only; PATH is not tried for it.
    if (word.find_first_of("/\\:") != std::string::npos) {
        std::string path = files.host_path(word);
        return executable_file(path) ? path : std::string();
    }
    std::string here = files.host_path(word);
    if (executable_file(here)) return here;
    const char* path_variable = std::getenv("PATH");
    std::string list = path_variable ? path_variable : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // For "/a:/b" start goes 0, 3, 6, and the loop ends past size 5.
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        std::string dir = list.substr(start, end - start);
        if (!dir.empty()) {
            std::string candidate = dir + "/" + word;
            if (executable_file(candidate)) return candidate;
        }
        start = end + 1;
    }
    return {};
}

// Waits for the program to end, or for a quit signal (false). A process
// descriptor wakes the poll when the program ends; where the kernel has none
// the poll looks again every 20 ms.
bool wait_for(pid_t pid, int& status) {
    int process = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    bool ended = false;
    for (;;) {
        // The child is checked before the signal, so a program that has already ended reports its
        // status even when a quit is pending.
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR)) {
            ended = true;
            break;
        }
        if (quit_signal_pending()) break;
        struct pollfd fds[2] = {{quit_signal_fd(), POLLIN, 0}, {process, POLLIN, 0}};
        // The poll only wakes the loop; its result is not needed, as both conditions are checked
        // again above.
        poll(fds, process >= 0 ? 2 : 1, process >= 0 ? -1 : 20);
    }
    if (process >= 0) close(process);
    return ended;
}

ProgramRun spawn(const std::string& path, const std::vector<std::string>& argv, bool wait) {
    reap_finished_programs();
    ProgramRun run;
    std::vector<char*> args;
    // The pointers borrow from argv, which must stay unchanged until posix_spawn returns; the list
    // has to end in a null pointer.
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A program that is waited for stays in this session and so keeps its terminal.
    if (!wait) posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    int error = posix_spawn(&pid, path.c_str(), nullptr, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) return run;
    run.started = true;
    if (!wait) {
        running_unwaited.push_back(pid);
        return run;
    }
    int status = 0;
    if (!wait_for(pid, status)) {
        // A quit signal came first: the program is asked to end too, and the
        // run goes on to its end without waiting for it.
        kill(pid, SIGTERM);
        // The child must still be collected later, or it would stay a zombie once it ends.
        running_unwaited.push_back(pid);
        run.interrupted = true;
        return run;
    }
    if (WIFEXITED(status)) run.exit_code = static_cast<uint32_t>(WEXITSTATUS(status));
    // A program killed by SIGKILL, signal 9, gives 137.
    if (WIFSIGNALED(status)) run.exit_code = 128 + static_cast<uint32_t>(WTERMSIG(status));
    return run;
}

}  // namespace

std::vector<std::string> split_command_line(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size() && blank(line[i]))
        ++i;
    if (i == line.size()) return words;
    // The program's name: quotes group, nothing escapes.
    std::string first;
    bool quoted = false;
    for (; i < line.size() && (quoted || !blank(line[i])); ++i) {
        if (line[i] == '"') {
            quoted = !quoted;
        } else {
            first += line[i];
        }
    }
    words.push_back(first);
    for (;;) {
        while (i < line.size() && blank(line[i]))
            ++i;
        if (i == line.size()) break;
        std::string word;
        quoted = false;
        while (i < line.size() && (quoted || !blank(line[i]))) {
            if (line[i] == '\\') {
                size_t n = 0;
                while (i < line.size() && line[i] == '\\') {
                    ++n;
                    ++i;
                }
                // Three backslashes and a quote give one backslash and a literal quote. With two,
                // the quote stays at i, and the next turn takes it as a toggle.
                if (i < line.size() && line[i] == '"') {
                    word.append(n / 2, '\\');
                    if (n % 2) {
                        word += '"';
                        ++i;
                    }
                } else {
                    word.append(n, '\\');
                }
                continue;
            }
            if (line[i] == '"') {
                // Inside quotes a doubled quote is one literal quote.
                if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    word += '"';
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            word += line[i++];
        }
        // An empty pair of quotes gets here too and gives an empty word, so an empty argument is
        // kept.
        words.push_back(word);
    }
    return words;
}

std::string find_program(FileSystem& files, const std::string& word) {
    if (word.empty()) return {};
    std::string found = find_exactly(files, word);
    // Programs written for Windows name their helpers "x.exe".
    if (found.empty() && ends_with_exe(word))
        found = find_exactly(files, word.substr(0, word.size() - 4));
    return found;
}

ProgramRun run_program(FileSystem& files, const std::vector<std::string>& argv, bool wait) {
    if (argv.empty()) return {};
    std::string path = find_program(files, argv[0]);
    if (path.empty()) return {};
    return spawn(path, argv, wait);
}

ProgramRun run_shell_command(const std::string& command, bool wait) {
    return spawn("/bin/sh", {"sh", "-c", command}, wait);
}

void reap_finished_programs() {
    std::erase_if(running_unwaited, [](pid_t pid) {
        int status;
        // The result is 0 while the child still runs, which keeps it listed. ECHILD means that
        // there is nothing left to collect, so the pid is dropped.
        pid_t r = waitpid(pid, &status, WNOHANG);
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

}  // namespace kv
