#include "devices/serial_port_table.h"

#include <algorithm>

namespace kv {

namespace {

// What a free slot answers, and the block of a device that cannot tell its
// settings.
const SerialSettings kClosedPort{};

}  // namespace

int SerialPortTable::open(SerialPorts& ports, std::string_view name) {
    const auto free = std::find_if(slots_.begin(), slots_.end(),
                                   [](const Slot& s) { return s.port == nullptr; });
    if (free == slots_.end()) return -1;
    std::unique_ptr<SerialPort> port = ports.open(name);
    if (!port) return -1;
    port->purge();
    free->port = std::move(port);
    current_ = static_cast<int>(free - slots_.begin());
    read_settings();
    // Plain bytes both ways: no flow control, no line handling, the output
    // lines down until the program raises them. Rate, size, parity and stop
    // bits stay as the device has them.
    SerialSettings wanted = free->block;
    wanted.binary = true;
    wanted.hardware_flow = wanted.xon_xoff_output = wanted.xon_xoff_input = false;
    wanted.rts = wanted.dtr = false;
    if (!(wanted == free->block)) {
        free->block = wanted;
        apply();
    }
    return current_;
}

void SerialPortTable::close(int slot) {
    if (slot < 0 || slot >= kSlots) return;
    slots_[slot].port.reset();
    slots_[slot].block = kClosedPort;
}

void SerialPortTable::select(int slot) {
    if (slot >= 0 && slot < kSlots && slots_[slot].port) current_ = slot;
}

void SerialPortTable::close_all() {
    for (int slot = 0; slot < kSlots; ++slot)
        close(slot);
    current_ = 0;
}

void SerialPortTable::read_settings() {
    Slot& slot = slots_[current_];
    std::optional<SerialSettings> read = slot.port ? slot.port->settings() : std::nullopt;
    slot.block = read ? *read : kClosedPort;
}

void SerialPortTable::apply() {
    Slot& slot = slots_[current_];
    if (!slot.port) return;
    SerialSettings& b = slot.block;
    if (b.stop_bits != StopBits::one)
        b.stop_bits = b.byte_size < 6 ? StopBits::one_and_a_half : StopBits::two;
    slot.port->purge();
    // A refusal shows in the block read back.
    (void)slot.port->apply(b);
    read_settings();
}

const SerialSettings& SerialPortTable::settings() const {
    return port() ? slots_[current_].block : kClosedPort;
}

uint32_t SerialPortTable::baud() const {
    return settings().baud;
}

void SerialPortTable::set_baud(int64_t baud) {
    if (!port()) return;
    // A rate beyond 32 bits wraps as the block's field does; the device refuses it.
    const auto rate = static_cast<uint32_t>(baud);
    if (rate == slots_[current_].block.baud) return;
    slots_[current_].block.baud = rate;
    apply();
}

bool SerialPortTable::stop_bits() const {
    return settings().stop_bits != StopBits::one;
}

void SerialPortTable::set_stop_bits(bool more) {
    if (!port()) return;
    SerialSettings& b = slots_[current_].block;
    const StopBits wanted =
        !more ? StopBits::one : (b.byte_size > 5 ? StopBits::two : StopBits::one_and_a_half);
    if (wanted == b.stop_bits) return;
    b.stop_bits = wanted;
    apply();
}

int SerialPortTable::byte_size() const {
    return settings().byte_size;
}

void SerialPortTable::set_byte_size(int32_t bits) {
    if (!port()) return;
    const auto size = static_cast<uint8_t>(std::clamp(bits, 5, 8));
    SerialSettings& b = slots_[current_].block;
    if (size == b.byte_size) return;
    b.byte_size = size;
    apply();
}

int SerialPortTable::parity() const {
    const SerialSettings& s = settings();
    return s.parity_check ? static_cast<int>(s.parity) : 0;
}

void SerialPortTable::set_parity(int32_t parity) {
    if (!port()) return;
    int32_t low = parity & 0xFF;
    if (low > 4) low = 0;
    const auto wanted = static_cast<Parity>(low);
    SerialSettings& b = slots_[current_].block;
    if (b.parity == wanted && b.parity_check == (low != 0)) return;
    b.parity = wanted;
    b.parity_check = low != 0;
    apply();
}

uint8_t SerialPortTable::mask() const {
    const int size = settings().byte_size;
    return size >= 5 && size <= 7 ? static_cast<uint8_t>((1u << size) - 1) : uint8_t{0xFF};
}

void SerialPortTable::write_byte(int32_t byte) {
    if (SerialPort* p = port()) (void)p->write_byte(static_cast<uint8_t>(byte) & mask());
}

uint8_t SerialPortTable::read_byte() {
    SerialPort* p = port();
    if (!p) return 0;
    return p->read_byte().value_or(0) & mask();
}

void SerialPortTable::write_text(std::string_view bytes) {
    for (const char c : bytes)
        write_byte(static_cast<uint8_t>(c));
}

std::string SerialPortTable::read_text() {
    uint8_t b = read_byte();
    if (b == 0) return {};
    if (byte_size() < 7) b |= 64;
    return std::string(1, static_cast<char>(b));
}

bool SerialPortTable::input_waiting() {
    SerialPort* p = port();
    return p && p->input_waiting();
}

void SerialPortTable::set_rts(bool on) {
    SerialPort* p = port();
    if (!p) return;
    slots_[current_].block.rts = on;
    p->set_rts(on);
}

void SerialPortTable::set_dtr(bool on) {
    SerialPort* p = port();
    if (!p) return;
    slots_[current_].block.dtr = on;
    p->set_dtr(on);
}

bool SerialPortTable::cts() {
    SerialPort* p = port();
    return p && p->cts();
}

bool SerialPortTable::dsr() {
    SerialPort* p = port();
    return p && p->dsr();
}

SerialPortTable& serial_port_table() {
    static SerialPortTable table;
    return table;
}

void close_serial_ports() {
    serial_port_table().close_all();
}

}  // namespace kv
