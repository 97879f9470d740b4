#pragma once
// The host's serial ports (or any terminal device opened as one). Every
// transfer is one byte and bounded by a short timeout, so the interpreter
// never hangs on a silent line.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace kv {

enum class Parity : uint8_t { none, odd, even, mark, space };
enum class StopBits : uint8_t { one, one_and_a_half, two };

// The line settings the language reads and sets, as one block: the runtime
// keeps a copy per open port and writes it back whole.
struct SerialSettings {
    uint32_t baud = 1200;
    uint8_t byte_size = 8;  // 5 ... 8
    Parity parity = Parity::none;
    bool parity_check = false;  // received bytes with a bad parity are replaced by 255
    StopBits stop_bits = StopBits::one;
    bool binary = false;          // bytes pass unchanged: no line editing, echo or translation
    bool hardware_flow = false;   // RTS and CTS
    bool xon_xoff_output = false;  // output stops on XOFF from the peer
    bool xon_xoff_input = false;   // XOFF is sent when the input fills up
    bool rts = false;             // the RTS line is raised
    bool dtr = false;             // the DTR line is raised
    bool operator==(const SerialSettings&) const = default;
};

class SerialPort {
  public:
    virtual ~SerialPort() = default;
    // The settings the device has now; absent when it cannot tell.
    virtual std::optional<SerialSettings> settings() = 0;
    // False when the device refuses them (settings() then tells what it kept).
    virtual bool apply(const SerialSettings& settings) = 0;
    // Drops what waits in both directions.
    virtual void purge() = 0;
    // Waits at most 100 ms.
    virtual bool write_byte(uint8_t byte) = 0;
    // Absent when nothing arrived within about 100 ms.
    virtual std::optional<uint8_t> read_byte() = 0;
    virtual bool input_waiting() = 0;
    // The modem lines; a device without them ignores the outputs and reads
    // its inputs as off.
    virtual void set_rts(bool on) = 0;
    virtual void set_dtr(bool on) = 0;
    virtual bool cts() = 0;
    virtual bool dsr() = 0;
};

class SerialPorts {
  public:
    virtual ~SerialPorts() = default;
    // The port of that name (COM1 ... COM256, or a device path), trimmed of
    // blanks, opened for this run alone; null when it cannot be opened.
    virtual std::unique_ptr<SerialPort> open(std::string_view name) = 0;
};

// A host without serial ports: every open fails, as for a missing port.
class NoSerialPorts final : public SerialPorts {
  public:
    std::unique_ptr<SerialPort> open(std::string_view) override { return nullptr; }
};

}  // namespace kv
