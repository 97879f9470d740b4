#pragma once
// A pseudo-terminal pair for serial-port tests: the slave's path is the port
// a program opens; the test is the peer on the master side. The master reads
// and sets the slave's line settings (tcgetattr on the master reaches the
// slave's).
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace kv::test {

class PtyPair {
  public:
    PtyPair() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        if (const char* name = ptsname(master_)) slave_ = name;
    }
    ~PtyPair() {
        if (master_ >= 0) ::close(master_);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return master_ >= 0 && !slave_.empty(); }
    int master() const { return master_; }
    const std::string& slave() const { return slave_; }

    termios slave_settings() const {
        termios t{};
        tcgetattr(master_, &t);
        return t;
    }

    void send(const std::string& bytes) const {
        (void)!::write(master_, bytes.data(), bytes.size());
    }

    // What arrives within `timeout_ms`, up to `count` bytes.
    std::string receive(size_t count, int timeout_ms = 2000) const {
        std::string got;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (got.size() < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            char buffer[256];
            const ssize_t n = ::read(master_, buffer, std::min(sizeof buffer, count - got.size()));
            if (n <= 0) break;
            got.append(buffer, static_cast<size_t>(n));
        }
        return got;
    }

    // Waits until a program has set the slave up for plain bytes (its open
    // of the port is done), at most `timeout_ms`.
    bool wait_until_binary(int timeout_ms = 10000) const {
        for (int waited = 0; waited < timeout_ms; waited += 10) {
            if (!(slave_settings().c_lflag & ICANON)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

  private:
    int master_ = -1;
    std::string slave_;
};

}  // namespace kv::test
