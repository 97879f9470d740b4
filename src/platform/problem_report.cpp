#include "platform/problem_report.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kv {

namespace {

void write_all(const char* p, size_t n) {
    while (n > 0) {
        const ssize_t done = write(STDERR_FILENO, p, n);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return;
        p += done;
        n -= static_cast<size_t>(done);
    }
}

}  // namespace

void report_problem(std::string_view line) {
    std::fflush(stderr);
    // In one write where it fits, so lines of two threads do not interleave.
    char buffer[1024];
    if (line.size() < sizeof buffer) {
        std::memcpy(buffer, line.data(), line.size());
        buffer[line.size()] = '\n';
        write_all(buffer, line.size() + 1);
        return;
    }
    write_all(line.data(), line.size());
    write_all("\n", 1);
}

}  // namespace kv
