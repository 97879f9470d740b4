#pragma once
// The host's serial ports (or any device opened as one). Every transfer is
// one byte and bounded by a short timeout, so the interpreter never hangs on
// a silent line.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace kv {

enum class Parity : uint8_t { none, odd, even, mark, space };
enum class StopBits : uint8_t { one, one_and_a_half, two };

// The line settings the language reads and sets.
struct SerialSettings {
    uint32_t baud = 1200;
    uint8_t byte_size = 8;  // 5 ... 8
    Parity parity = Parity::none;
    bool parity_check = false;
    StopBits stop_bits = StopBits::one;
    bool hardware_flow = false;  // CTS and DSR
    bool software_flow = false;  // XON and XOFF
    bool operator==(const SerialSettings&) const = default;
};

class SerialPort {
  public:
    virtual ~SerialPort() = default;
    // The settings the device has now; absent when it cannot tell.
    virtual std::optional<SerialSettings> settings() = 0;
    // False when the device refuses them (settings() then tells what it kept).
    virtual bool apply(const SerialSettings& settings) = 0;
    // Waits at most 100 ms.
    virtual bool write_byte(uint8_t byte) = 0;
    // Absent when nothing arrived within about 100 ms.
    virtual std::optional<uint8_t> read_byte() = 0;
    virtual bool input_waiting() = 0;
    virtual void set_rts(bool on) = 0;
    virtual void set_dtr(bool on) = 0;
    virtual bool cts() = 0;
    virtual bool dsr() = 0;
};

class SerialPorts {
  public:
    virtual ~SerialPorts() = default;
    // The port of that name (as the program wrote it, such as COM1), opened
    // for this run alone; null when it cannot be opened.
    virtual std::unique_ptr<SerialPort> open(std::string_view name) = 0;
};

// A host without serial ports: every open fails, as for a missing port.
class NoSerialPorts final : public SerialPorts {
  public:
    std::unique_ptr<SerialPort> open(std::string_view) override { return nullptr; }
};

}  // namespace kv
