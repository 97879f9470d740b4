#include "platform/process_console.h"

#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/quit_signals.h"

namespace kv {

namespace {

void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        // A reader that takes nothing holds the write until a quit signal
        // interrupts it; the program is ending then, and the rest is dropped.
        if (n < 0 && errno == EINTR && !quit_signal_pending()) continue;
        if (n <= 0) return;  // a closed stream: the program goes on
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

}  // namespace

void ProcessConsole::write_out(std::string_view bytes) {
    write_all(STDOUT_FILENO, bytes);
}
void ProcessConsole::write_err(std::string_view bytes) {
    write_all(STDERR_FILENO, bytes);
}

bool ProcessConsole::read(std::string& out, size_t limit) {
    // Whole reads from a pipe or file may hold several lines: hand out one and
    // keep the rest, so every call gives the next line.
    for (;;) {
        std::size_t end = pending_.find('\n');
        if (end != std::string::npos && end < limit) {
            out.assign(pending_, 0, end + 1);
            pending_.erase(0, end + 1);
            return true;
        }
        if (pending_.size() >= limit) {
            out.assign(pending_, 0, limit);
            pending_.erase(0, limit);
            return true;
        }
        char chunk[4096];
        ssize_t n = -1;
        // A quit signal ends the wait for input: the program is ending.
        while (wait_readable_unless_quit(STDIN_FILENO)) {
            n = ::read(STDIN_FILENO, chunk, sizeof chunk);
            if (n >= 0 || errno != EINTR) break;
        }
        if (n <= 0) {
            out = std::move(pending_);
            pending_.clear();
            return !out.empty();
        }
        pending_.append(chunk, static_cast<std::size_t>(n));
    }
}

void ProcessConsole::set_title(std::string_view title) {
    if (!isatty(STDOUT_FILENO)) return;
    std::string sequence = "\033]0;";
    for (char c : title)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) sequence += c;
    sequence += '\a';
    write_out(sequence);
}

std::string ProcessConsole::charset() {
    locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    std::string codeset = locale ? nl_langinfo_l(CODESET, locale) : "";
    if (locale) freelocale(locale);
    if (codeset.empty() || codeset == "ANSI_X3.4-1968" || codeset == "ASCII") return "UTF-8";
    return codeset;
}

}  // namespace kv
