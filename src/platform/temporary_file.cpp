#include "platform/temporary_file.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

namespace kv {

namespace {

// The paths held, as the signal handler reads them: a slot is in use while
// its flag is set; the path is written before and cleared after.
constexpr size_t kLongestPath = 4096;
char held_paths[kHeldTemporaryFiles][kLongestPath];
volatile sig_atomic_t held[kHeldTemporaryFiles];

std::string temporary_folder() {
    const char* dir = std::getenv("TMPDIR");
    std::string folder = dir && *dir ? dir : "/tmp";
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

bool hold(const std::string& path) {
    if (path.size() >= kLongestPath) return false;
    for (int i = 0; i < kHeldTemporaryFiles; ++i) {
        if (held[i]) continue;
        std::memcpy(held_paths[i], path.c_str(), path.size() + 1);
        // The handler must see the whole path once it sees the flag.
        std::atomic_signal_fence(std::memory_order_release);
        held[i] = 1;
        return true;
    }
    return false;
}

void release(const std::string& path) {
    for (int i = 0; i < kHeldTemporaryFiles; ++i)
        if (held[i] && path == held_paths[i]) held[i] = 0;
}

}  // namespace

Result<std::string> write_temporary_file(std::string_view prefix, std::span<const uint8_t> bytes) {
    std::string name = temporary_folder() + "/" + std::string(prefix) + "XXXXXX";
    std::vector<char> pattern(name.begin(), name.end());
    pattern.push_back('\0');
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return failure("cannot make a file in " + temporary_folder() + ": " + std::strerror(errno));
    const std::string path(pattern.data());
    if (!hold(path)) {
        close(fd);
        unlink(path.c_str());
        return failure("too many temporary files at once");
    }
    size_t done = 0;
    int failed = 0;  // the errno of the call that failed
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed = n < 0 ? errno : ENOSPC;  // a write of nothing: the device is full
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (close(fd) != 0 && !failed) failed = errno;
    if (failed) {
        const std::string why = std::strerror(failed);
        delete_temporary_file(path);
        return failure("cannot write " + path + ": " + why);
    }
    return path;
}

void delete_temporary_file(const std::string& path) {
    unlink(path.c_str());
    release(path);
}

void delete_temporary_files_now() {
    for (int i = 0; i < kHeldTemporaryFiles; ++i)
        if (held[i]) unlink(held_paths[i]);
}

}  // namespace kv
