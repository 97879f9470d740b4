#pragma once
// Serial ports on Linux terminal devices, through termios; shared by every
// backend. A port name COMn (1 ... 256, any letter case, blanks inside
// ignored, also written \\.\COMn) is the device that the variable
// KOVRA_COMn names, else the first that exists of /dev/ttyS(n-1),
// /dev/ttyUSB(n-1) and /dev/ttyACM(n-1); a name starting with '/' is a device
// path. Only terminal devices open, each by one runtime at a time (TIOCEXCL
// and an exclusive lock). Timeouts are poll()'s; the modem lines go through
// TIOCMGET, TIOCMBIS and TIOCMBIC where the device has them.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/serial_ports.h"

namespace kv {

// The device path a port name stands for, checked against the file system
// by `exists`; empty when the name is neither a COM name nor a path, or no
// device for it exists.
using SerialLookup = std::function<const char*(const char*)>;
std::string serial_device_path(std::string_view name, const SerialLookup& getenv_fn,
                               const std::function<bool(const std::string&)>& exists);

class LinuxSerialPorts final : public SerialPorts {
  public:
    // `getenv` is injectable so that tests need not change the environment.
    explicit LinuxSerialPorts(SerialLookup getenv_fn = nullptr);
    std::unique_ptr<SerialPort> open(std::string_view name) override;

    // The device at `path`, opened as a port (no name mapping).
    static std::unique_ptr<SerialPort> open_device(const std::string& path);

  private:
    SerialLookup getenv_;
};

}  // namespace kv
