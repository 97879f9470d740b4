#pragma once
// The program's serial ports: 64 slots, each an open port of the host's and
// the block of line settings last read from it, and the current slot, on
// which every operation but opening and closing works. A free current slot
// answers with the closed-port values (1200 baud, 8 data bits, no parity,
// one stop bit, no data, lines off) and ignores commands. The block always
// mirrors the device: it is read back after every change.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/serial_ports.h"

namespace kv {

class SerialPortTable {
  public:
    static constexpr int kSlots = 64;

    // Opens `name` in the first free slot, which becomes current, and sets it
    // up for plain byte transfer; -1 when every slot is taken or the port
    // cannot be opened (the current slot is then unchanged).
    int open(SerialPorts& ports, std::string_view name);
    // Closes a slot (0 ... 63); the current index stays where it is.
    void close(int slot);
    // An open slot becomes current; anything else is ignored.
    void select(int slot);
    int current() const { return current_; }
    void close_all();

    uint32_t baud() const;
    void set_baud(int64_t baud);
    // Stop bits other than one (one and a half on a line of 5 data bits).
    bool stop_bits() const;
    void set_stop_bits(bool more);
    int byte_size() const;
    void set_byte_size(int32_t bits);  // limited to 5 ... 8
    // The parity (0 none, 1 odd, 2 even, 3 mark, 4 space) while it is checked.
    int parity() const;
    void set_parity(int32_t parity);  // a low byte above 4 is no parity

    // Bytes, masked to the byte size; a read waits at most about 100 ms and
    // gives 0 when nothing came.
    void write_byte(int32_t byte);
    uint8_t read_byte();
    void write_text(std::string_view bytes);
    // One byte as a text (bit 6 set on lines of 5 or 6 data bits); empty
    // when nothing came.
    std::string read_text();
    bool input_waiting();

    // RTS and DTR raised or cleared at once (and kept in the block); CTS and
    // DSR read.
    void set_rts(bool on);
    void set_dtr(bool on);
    bool cts();
    bool dsr();

    // The block of the current slot (the closed-port values when it is free).
    const SerialSettings& settings() const;

  private:
    struct Slot {
        std::unique_ptr<SerialPort> port;
        SerialSettings block;
    };
    SerialPort* port() const { return slots_[current_].port.get(); }
    void read_settings();
    void apply();
    uint8_t mask() const;

    std::array<Slot, kSlots> slots_;
    int current_ = 0;
};

// The program's table (one per run).
SerialPortTable& serial_port_table();

void register_serial_elements();
// Shutdown: every open port is closed.
void close_serial_ports();

}  // namespace kv
