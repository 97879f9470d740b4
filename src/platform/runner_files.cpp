#include "platform/runner_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kv {

namespace {

Failure from_errno() {
    return failure(std::strerror(errno ? errno : EIO));
}

// O_NONBLOCK keeps the open itself from waiting (a FIFO without a reader or
// writer); the kind is then checked on the descriptor, which cannot change.
Result<int> open_regular(const std::string& path, int flags) {
    if (path.empty()) return failure("an empty file name");
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        // A FIFO nobody reads refuses a writer with ENXIO: say what it is.
        if (errno == ENXIO) return failure("not a regular file (a FIFO or a device)");
        return from_errno();
    }
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool folder = S_ISDIR(st.st_mode);
        ::close(fd);
        return failure(folder ? "a folder, not a file" : "not a regular file (a FIFO or a device)");
    }
    // A regular file never waits; later reads and writes are plain ones.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace

Result<std::string> read_runner_file(const std::string& path) {
    // A device is refused before the open, which could already act on it.
    struct stat st{};
    if (!path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return failure(S_ISDIR(st.st_mode) ? "a folder, not a file"
                                           : "not a regular file (a FIFO or a device)");
    Result<int> fd = open_regular(path, O_RDONLY);
    if (!fd) return fd.failure();
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(*fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            Failure f = from_errno();
            ::close(*fd);
            return f;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(*fd);
    return text;
}

Result<void> check_runner_output(const std::string& path) {
    if (path.empty()) return failure("an empty file name");
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return failure(S_ISDIR(st.st_mode) ? "a folder, not a file"
                                               : "not a regular file (a FIFO or a device)");
        if (access(path.c_str(), W_OK) != 0) return from_errno();
        return {};
    }
    // A new file: its folder must exist and take it, so that a file written
    // only at the end of the run (the last screenshot) is known good before.
    const size_t slash = path.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (::stat(folder.c_str(), &st) != 0) return failure("its folder " + folder + ": " +
                                                         std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) return failure(folder + " is not a folder");
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        return failure("its folder " + folder + ": " + std::strerror(errno));
    return {};
}

Result<int> create_runner_file(const std::string& path) {
    // An existing special file is refused before the open, which could
    // truncate or wake it; the check after the open covers a swap between.
    if (Result<void> usable = check_runner_output(path); !usable) return usable.failure();
    Result<int> fd = open_regular(path, O_WRONLY | O_CREAT);
    if (!fd) return fd;
    if (ftruncate(*fd, 0) != 0) {
        Failure f = from_errno();
        ::close(*fd);
        return f;
    }
    return fd;
}

Result<void> write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n == 0 ? failure(std::strerror(ENOSPC)) : from_errno();
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return {};
}

Result<void> write_all_at(int fd, std::string_view bytes, long long offset) {
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n == 0 ? failure(std::strerror(ENOSPC)) : from_errno();
        bytes.remove_prefix(static_cast<size_t>(n));
        offset += n;
    }
    return {};
}

Result<void> write_runner_file(const std::string& path, std::string_view bytes) {
    Result<int> fd = create_runner_file(path);
    if (!fd) return fd.failure();
    Result<void> written = write_all(*fd, bytes);
    // close() reports a write that a network file system took but could not keep.
    const bool closed = ::close(*fd) == 0;
    if (!written) return written;
    if (!closed) return from_errno();
    return {};
}

}  // namespace kv
