#include "platform/linux_serial_ports.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>

namespace kv {

namespace {

constexpr int kTimeoutMs = 100;

struct BaudCode {
    uint32_t baud;
    speed_t code;
};

// The rates termios names; others are refused (the device keeps its rate).
constexpr BaudCode kBauds[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},
    {150, B150},       {200, B200},       {300, B300},       {600, B600},
    {1200, B1200},     {1800, B1800},     {2400, B2400},     {4800, B4800},
    {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

std::optional<speed_t> speed_code(uint32_t baud) {
    for (const BaudCode& b : kBauds)
        if (b.baud == baud) return b.code;
    return std::nullopt;
}

uint32_t baud_of(speed_t code) {
    for (const BaudCode& b : kBauds)
        if (b.code == code) return b.baud;
    return 0;
}

constexpr tcflag_t kLineFlags = ICANON | ECHO | ECHOE | ECHOK | ECHONL | ISIG | IEXTEN;
constexpr tcflag_t kInputTranslation = ICRNL | INLCR | IGNCR | ISTRIP | IUCLC | IXANY;

bool is_binary(const termios& t) {
    return !(t.c_lflag & kLineFlags) && !(t.c_oflag & OPOST) && !(t.c_iflag & kInputTranslation) &&
           (t.c_cflag & CREAD) && (t.c_cflag & CLOCAL);
}

class LinuxSerialPort final : public SerialPort {
  public:
    explicit LinuxSerialPort(int fd) : fd_(fd) {
        had_settings_ = tcgetattr(fd_, &before_) == 0;
        if (had_settings_) marks_ = before_.c_iflag & PARMRK;
        int lines = 0;
        has_lines_ = ioctl(fd_, TIOCMGET, &lines) == 0;
    }
    // The device is left as it was found: its line settings back, and open
    // to others again (the exclusive flag belongs to the terminal, not to
    // this descriptor, so it would outlive the run while anything else
    // holds the terminal open).
    ~LinuxSerialPort() override {
        if (had_settings_) tcsetattr(fd_, TCSANOW, &before_);
        ioctl(fd_, TIOCNXCL);
        ::close(fd_);
    }
    LinuxSerialPort(const LinuxSerialPort&) = delete;
    LinuxSerialPort& operator=(const LinuxSerialPort&) = delete;

    std::optional<SerialSettings> settings() override {
        termios t{};
        if (tcgetattr(fd_, &t) != 0) return std::nullopt;
        marks_ = t.c_iflag & PARMRK;
        SerialSettings s;
        s.baud = baud_of(cfgetospeed(&t));
        switch (t.c_cflag & CSIZE) {
            case CS5: s.byte_size = 5; break;
            case CS6: s.byte_size = 6; break;
            case CS7: s.byte_size = 7; break;
            default: s.byte_size = 8; break;
        }
        if (!(t.c_cflag & PARENB))
            s.parity = Parity::none;
        else if (t.c_cflag & CMSPAR)
            s.parity = (t.c_cflag & PARODD) ? Parity::mark : Parity::space;
        else
            s.parity = (t.c_cflag & PARODD) ? Parity::odd : Parity::even;
        s.parity_check = t.c_iflag & INPCK;
        // Two stop bits on a line of 5 data bits are one and a half.
        if (t.c_cflag & CSTOPB)
            s.stop_bits = s.byte_size < 6 ? StopBits::one_and_a_half : StopBits::two;
        s.binary = is_binary(t);
        s.hardware_flow = t.c_cflag & CRTSCTS;
        s.xon_xoff_output = t.c_iflag & IXON;
        s.xon_xoff_input = t.c_iflag & IXOFF;
        int lines = 0;
        if (has_lines_ && ioctl(fd_, TIOCMGET, &lines) == 0) {
            rts_ = lines & TIOCM_RTS;
            dtr_ = lines & TIOCM_DTR;
        }
        s.rts = rts_;
        s.dtr = dtr_;
        return s;
    }

    bool apply(const SerialSettings& s) override {
        termios t{};
        if (tcgetattr(fd_, &t) != 0) return false;
        const std::optional<speed_t> speed = speed_code(s.baud);
        if (!speed || s.byte_size < 5 || s.byte_size > 8) return false;
        cfsetispeed(&t, *speed);
        cfsetospeed(&t, *speed);
        static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
        t.c_cflag = (t.c_cflag & ~CSIZE) | kSizes[s.byte_size - 5];
        t.c_cflag &= ~(PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
        switch (s.parity) {
            case Parity::none: break;
            case Parity::odd: t.c_cflag |= PARENB | PARODD; break;
            case Parity::even: t.c_cflag |= PARENB; break;
            case Parity::mark: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
            case Parity::space: t.c_cflag |= PARENB | CMSPAR; break;
        }
        if (s.stop_bits != StopBits::one) t.c_cflag |= CSTOPB;
        if (s.hardware_flow) t.c_cflag |= CRTSCTS;
        t.c_iflag &= ~(INPCK | IXON | IXOFF);
        if (s.parity_check) t.c_iflag |= INPCK;
        if (s.xon_xoff_output) t.c_iflag |= IXON;
        if (s.xon_xoff_input) t.c_iflag |= IXOFF;
        if (s.binary) {
            t.c_lflag &= ~kLineFlags;
            t.c_oflag &= ~OPOST;
            t.c_iflag &= ~(kInputTranslation | IGNPAR | BRKINT);
            // A byte received with a parity or framing error arrives marked
            // (255, 0, byte) and reads as 255; a real 255 arrives doubled. A
            // break is ignored.
            t.c_iflag |= PARMRK | IGNBRK;
            t.c_cflag |= CREAD | CLOCAL;
            t.c_cc[VMIN] = 0;
            t.c_cc[VTIME] = 0;
        }
        const bool done = tcsetattr(fd_, TCSANOW, &t) == 0;
        termios now{};
        if (tcgetattr(fd_, &now) == 0) marks_ = now.c_iflag & PARMRK;
        set_rts(s.rts);
        set_dtr(s.dtr);
        return done;
    }

    void purge() override { tcflush(fd_, TCIOFLUSH); }

    bool write_byte(uint8_t byte) override {
        for (int attempt = 0; attempt < 2; ++attempt) {
            const ssize_t n = ::write(fd_, &byte, 1);
            if (n == 1) return true;
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN) return false;
            if (attempt == 0 && !wait_for(POLLOUT, kTimeoutMs)) return false;
        }
        return false;
    }

    std::optional<uint8_t> read_byte() override {
        std::optional<uint8_t> b = next_byte(kTimeoutMs);
        if (!b || *b != 0xFF || !marks_) return b;
        // A mark: 255 255 is a real 255, 255 0 X a byte received in error,
        // which reads as the error character 255. The kernel queues a mark
        // whole, so its rest is there already.
        std::optional<uint8_t> second = next_byte(kTimeoutMs);
        if (second && *second == 0) (void)next_byte(kTimeoutMs);
        return uint8_t{0xFF};
    }

    bool input_waiting() override {
        int count = 0;
        return ioctl(fd_, FIONREAD, &count) == 0 && count > 0;
    }

    void set_rts(bool on) override { set_line(TIOCM_RTS, on, rts_); }
    void set_dtr(bool on) override { set_line(TIOCM_DTR, on, dtr_); }
    bool cts() override { return line(TIOCM_CTS); }
    bool dsr() override { return line(TIOCM_DSR); }

  private:
    bool wait_for(short events, int timeout_ms) {
        pollfd p{fd_, events, 0};
        for (;;) {
            const int n = poll(&p, 1, timeout_ms);
            if (n < 0 && errno == EINTR) continue;
            return n > 0 && (p.revents & events);
        }
    }

    std::optional<uint8_t> next_byte(int timeout_ms) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            uint8_t b = 0;
            const ssize_t n = ::read(fd_, &b, 1);
            if (n == 1) return b;
            if (n < 0 && errno == EINTR) {
                --attempt;
                continue;
            }
            // Nothing yet: a terminal without a minimum count answers 0, a
            // non-blocking one EAGAIN. A line hung up shows in poll().
            if (n < 0 && errno != EAGAIN) return std::nullopt;
            if (attempt == 0 && !wait_for(POLLIN, timeout_ms)) return std::nullopt;
        }
        return std::nullopt;
    }

    void set_line(int bit, bool on, bool& kept) {
        kept = on;
        if (has_lines_) ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit);
    }

    bool line(int bit) {
        int lines = 0;
        return has_lines_ && ioctl(fd_, TIOCMGET, &lines) == 0 && (lines & bit);
    }

    int fd_;
    bool marks_ = false;
    bool has_lines_ = false;
    termios before_{};  // the settings found at open, put back at close
    bool had_settings_ = false;
    // The output lines as last set, for a device without modem lines.
    bool rts_ = false;
    bool dtr_ = false;
};

bool is_blank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

// n of "COMn" (1 ... 256; letter case and blanks inside ignored), else 0.
int com_number(std::string_view name) {
    std::string squeezed;
    for (const char c : name)
        if (!is_blank(c)) squeezed += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    std::string_view s = squeezed;
    if (s.starts_with("\\\\.\\")) s.remove_prefix(4);
    if (!s.starts_with("COM")) return 0;
    s.remove_prefix(3);
    if (s.empty() || s[0] == '0') return 0;
    int n = 0;
    const auto [end, problem] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (problem != std::errc{} || end != s.data() + s.size() || n < 1 || n > 256) return 0;
    return n;
}

std::string_view trimmed(std::string_view name) {
    while (!name.empty() && is_blank(name.front()))
        name.remove_prefix(1);
    while (!name.empty() && is_blank(name.back()))
        name.remove_suffix(1);
    return name;
}

}  // namespace

std::string serial_device_path(std::string_view name, const SerialLookup& getenv_fn,
                               const std::function<bool(const std::string&)>& exists) {
    name = trimmed(name);
    if (name.starts_with('/')) return std::string(name);
    const int n = com_number(name);
    if (n == 0) return {};
    const std::string variable = "KOVRA_COM" + std::to_string(n);
    if (const char* set = getenv_fn(variable.c_str()); set && *set) return set;
    for (const char* stem : {"/dev/ttyS", "/dev/ttyUSB", "/dev/ttyACM"}) {
        std::string path = stem + std::to_string(n - 1);
        if (exists(path)) return path;
    }
    return {};
}

LinuxSerialPorts::LinuxSerialPorts(SerialLookup getenv_fn)
    : getenv_(getenv_fn ? std::move(getenv_fn)
                        : SerialLookup([](const char* n) { return std::getenv(n); })) {}

std::unique_ptr<SerialPort> LinuxSerialPorts::open(std::string_view name) {
    const std::string path = serial_device_path(name, getenv_, [](const std::string& p) {
        struct stat st{};
        return ::stat(p.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
    });
    if (path.empty()) return nullptr;
    return open_device(path);
}

std::unique_ptr<SerialPort> LinuxSerialPorts::open_device(const std::string& path) {
    // Only a character device: a FIFO would block the open, a regular file
    // is not a port.
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return nullptr;
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    // A terminal, and this runtime's alone: TIOCEXCL keeps other opens out
    // (except the superuser's), the lock keeps out every other runtime.
    if (!isatty(fd) || ioctl(fd, TIOCEXCL) != 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<LinuxSerialPort>(fd);
}

}  // namespace kv
