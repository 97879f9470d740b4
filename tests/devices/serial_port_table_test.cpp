// The port table's rules on a simulated port, which has the modem lines that
// pseudo-terminals lack and records what reaches it.
#include "devices/serial_port_table.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace kv {
namespace {

// Runs a SerialPortTable against fake devices and checks both its answers and what reached the
// device. Each Line is one device's state, and the SimulatedPort opened on it passes calls
// straight through, so a test prepares a line, calls the table, then looks at the line again. The
// state stays when its port is closed. The RTS and DTR levels are kept beside the settings block,
// since setting a level alone leaves the block as it was.
struct Line {
    SerialSettings device;  // what the device holds
    bool refuse = false;    // apply() changes nothing
    int applies = 0, purges = 0;
    bool rts = true, dtr = true;  // raised at open, as a Linux driver does
    bool cts = false, dsr = false;
    std::string written;
    std::deque<uint8_t> incoming;
};

class SimulatedPort final : public SerialPort {
  public:
    explicit SimulatedPort(Line& line) : line_(line) {}
    std::optional<SerialSettings> settings() override {
        // Overlays the present levels, because set_rts() and set_dtr() do not touch the block.
        // Without this, a block read here and written back would undo a level set since the last
        // apply().
        SerialSettings s = line_.device;
        s.rts = line_.rts;
        s.dtr = line_.dtr;
        return s;
    }
    bool apply(const SerialSettings& s) override {
        // Counted before the refusal, so a refused attempt shows in applies too.
        ++line_.applies;
        if (line_.refuse) return false;
        line_.device = s;
        line_.rts = s.rts;
        line_.dtr = s.dtr;
        return true;
    }
    // Bytes in `incoming` survive a purge, so a test can queue input before it opens the port.
    void purge() override { ++line_.purges; }
    bool write_byte(uint8_t b) override {
        line_.written += static_cast<char>(b);
        return true;
    }
    std::optional<uint8_t> read_byte() override {
        if (line_.incoming.empty()) return std::nullopt;
        const uint8_t b = line_.incoming.front();
        line_.incoming.pop_front();
        return b;
    }
    bool input_waiting() override { return !line_.incoming.empty(); }
    void set_rts(bool on) override { line_.rts = on; }
    void set_dtr(bool on) override { line_.dtr = on; }
    bool cts() override { return line_.cts; }
    bool dsr() override { return line_.dsr; }

  private:
    // Refers into SimulatedPorts::lines, so that vector must not grow while a port is open: its
    // elements would move and leave this dangling.
    Line& line_;
};

// Ports named "0" ... "99"; any other name is missing.
class SimulatedPorts final : public SerialPorts {
  public:
    std::vector<Line> lines = std::vector<Line>(100);
    std::unique_ptr<SerialPort> open(std::string_view name) override {
        const int n = std::atoi(std::string(name).c_str());
        // atoi() gives 0 for text without a number, so turning n back into text is what rejects
        // "missing" ("0" differs from it), as well as "07" or "5x".
        if (name.empty() || n < 0 || n >= 100 || std::to_string(n) != name) return nullptr;
        return std::make_unique<SimulatedPort>(lines[n]);
    }
};

class SerialRules : public ::testing::Test {
  protected:
    // Declared before the table and so destroyed after it: ports the table still holds refer to
    // these lines.
    SimulatedPorts ports;
    SerialPortTable table;
    Line& line(int n) { return ports.lines[n]; }
};

TEST_F(SerialRules, OpeningSetsUpPlainBytesAndDropsTheOutputLines) {
    line(0).device.baud = 9600;
    line(0).device.hardware_flow = true;
    line(0).device.xon_xoff_output = true;
    line(0).device.parity = Parity::odd;
    line(0).device.parity_check = true;
    ASSERT_EQ(table.open(ports, "0"), 0);
    EXPECT_GE(line(0).purges, 1);
    // The cleared flags and both lowered levels reach the device in a single write.
    EXPECT_EQ(line(0).applies, 1);
    EXPECT_TRUE(line(0).device.binary);
    EXPECT_FALSE(line(0).device.hardware_flow);
    EXPECT_FALSE(line(0).device.xon_xoff_output);
    EXPECT_FALSE(line(0).rts);
    EXPECT_FALSE(line(0).dtr);
    // What the device had for the line stays.
    EXPECT_EQ(table.baud(), 9600u);
    EXPECT_EQ(table.parity(), 1);

    // A device already set up so is not written to again.
    line(1).device = line(0).device;
    // A new Line has both levels raised. Left so, settings() would differ from what the table
    // wants, and opening would have to write.
    line(1).rts = line(1).dtr = false;
    ASSERT_EQ(table.open(ports, "1"), 1);
    EXPECT_EQ(line(1).applies, 0);
}

TEST_F(SerialRules, ModemLinesAreSetAtOnceAndKeptInTheBlock) {
    ASSERT_EQ(table.open(ports, "0"), 0);
    const int applies = line(0).applies;
    table.set_rts(true);
    table.set_dtr(true);
    EXPECT_TRUE(line(0).rts);
    EXPECT_TRUE(line(0).dtr);
    EXPECT_EQ(line(0).applies, applies);  // the block is not written
    EXPECT_TRUE(table.settings().rts);
    // A later change of the line writes the block, lines and all.
    table.set_baud(19200);
    // The block's own copy was still false after set_rts(true); it becomes true only because this
    // write carries the present levels along.
    EXPECT_TRUE(line(0).device.rts);
    EXPECT_TRUE(line(0).rts);
    table.set_rts(false);
    EXPECT_FALSE(line(0).rts);
    EXPECT_TRUE(line(0).dtr);

    // The queries read the inputs: RTS's is CTS, DTR's is DSR.
    EXPECT_FALSE(table.cts());
    EXPECT_FALSE(table.dsr());
    line(0).cts = true;
    EXPECT_TRUE(table.cts());
    EXPECT_FALSE(table.dsr());
    line(0).dsr = true;
    EXPECT_TRUE(table.dsr());
}

TEST_F(SerialRules, StopBitsFollowTheByteSize) {
    ASSERT_EQ(table.open(ports, "0"), 0);
    table.set_byte_size(5);
    table.set_stop_bits(true);
    // The flag asks for more than one stop bit, and the byte size decides how many: one and a half
    // at 5 bits, two at 8. Each change of size must therefore work out the stop bits again.
    EXPECT_EQ(line(0).device.stop_bits, StopBits::one_and_a_half);
    EXPECT_TRUE(table.stop_bits());
    table.set_byte_size(8);
    EXPECT_EQ(line(0).device.stop_bits, StopBits::two);
    table.set_byte_size(3);  // limited to 5
    EXPECT_EQ(table.byte_size(), 5);
    EXPECT_EQ(line(0).device.stop_bits, StopBits::one_and_a_half);
    table.set_byte_size(12);
    EXPECT_EQ(table.byte_size(), 8);
    table.set_stop_bits(false);
    EXPECT_EQ(line(0).device.stop_bits, StopBits::one);
    EXPECT_FALSE(table.stop_bits());
    // Setting what is there already writes nothing.
    const int applies = line(0).applies;
    table.set_stop_bits(false);
    table.set_byte_size(8);
    table.set_baud(table.baud());
    EXPECT_EQ(line(0).applies, applies);
}

TEST_F(SerialRules, ParityBeyondFourIsNoneAndIsCheckedWhenSet) {
    ASSERT_EQ(table.open(ports, "0"), 0);
    const struct {
        int32_t asked;
        Parity parity;
        bool check;
        int reads;
    } cases[] = {
        {2, Parity::even, true, 2}, {4, Parity::space, true, 4}, {7, Parity::none, false, 0},
        {257, Parity::odd, true, 1}, {-1, Parity::none, false, 0}, {3, Parity::mark, true, 3},
        {0, Parity::none, false, 0},
    };
    for (const auto& c : cases) {
        table.set_parity(c.asked);
        EXPECT_EQ(line(0).device.parity, c.parity) << c.asked;
        EXPECT_EQ(line(0).device.parity_check, c.check) << c.asked;
        EXPECT_EQ(table.parity(), c.reads) << c.asked;
    }
    // A parity the device holds without checking it reads as none, and
    // setting it turns the checking on.
    line(0).device.parity = Parity::odd;
    line(0).device.parity_check = false;
    table.set_baud(600);
    EXPECT_EQ(table.parity(), 0);
    // Odd may be in the block already, so skipping the write because the parity is equal would
    // leave the checking off. The flag has to be compared as well.
    table.set_parity(1);
    EXPECT_TRUE(line(0).device.parity_check);
}

TEST_F(SerialRules, BytesAreMaskedToTheByteSize) {
    ASSERT_EQ(table.open(ports, "0"), 0);
    const struct {
        int bits;
        int32_t sent;
        uint8_t wire;
        uint8_t received, read;
        std::string text;
    } cases[] = {
        {8, 200, 200, 200, 200, "\xC8"}, {7, 200, 72, 200, 72, "H"},
        {6, 200, 8, 0x41, 1, "A"},        {5, 255, 31, 0x3F, 31, "_"},
        {8, 256 + 65, 65, 0, 0, ""},
    };
    for (const auto& c : cases) {
        table.set_byte_size(c.bits);
        line(0).written.clear();
        table.write_byte(c.sent);
        EXPECT_EQ(line(0).written, std::string(1, static_cast<char>(c.wire))) << c.bits;
        // Two copies, because read_byte() and read_text() each take one byte from the queue.
        line(0).incoming = {c.received, c.received};
        EXPECT_EQ(table.read_byte(), c.read) << c.bits;
        EXPECT_EQ(table.read_text(), c.text) << c.bits;
    }
    table.set_byte_size(7);
    line(0).written.clear();
    // Each character is masked by itself: 0xC8 becomes 0x48, "H", while "i" (0x69) already fits in
    // 7 bits.
    table.write_text("\xC8i");
    EXPECT_EQ(line(0).written, "Hi");
    // Nothing received: 0 and the empty text, whatever the byte size.
    table.set_byte_size(5);
    EXPECT_EQ(table.read_byte(), 0);
    // Adding 64 to the 0 of a missing byte would give "@" here.
    EXPECT_EQ(table.read_text(), "");
}

TEST_F(SerialRules, AFreeCurrentSlotAnswersWithTheClosedPortValues) {
    // Every value set here differs from its closed-port answer, so an answer that still came from
    // the device would show.
    line(0).device.baud = 9600;
    line(0).device.byte_size = 7;
    line(0).device.stop_bits = StopBits::two;
    line(0).cts = line(0).dsr = true;
    line(0).incoming = {'a'};
    ASSERT_EQ(table.open(ports, "0"), 0);
    ASSERT_EQ(table.open(ports, "1"), 1);
    table.select(0);
    EXPECT_EQ(table.baud(), 9600u);
    table.close(0);
    // Closing the current slot does not move the selection to slot 1, although that one is open.
    EXPECT_EQ(table.current(), 0);
    EXPECT_EQ(table.baud(), 1200u);
    EXPECT_EQ(table.byte_size(), 8);
    EXPECT_EQ(table.parity(), 0);
    EXPECT_FALSE(table.stop_bits());
    EXPECT_FALSE(table.input_waiting());
    EXPECT_FALSE(table.cts());
    EXPECT_FALSE(table.dsr());
    EXPECT_EQ(table.read_byte(), 0);
    EXPECT_EQ(table.read_text(), "");
    table.write_byte(1);
    table.set_baud(300);  // ignored
    EXPECT_EQ(table.baud(), 1200u);
    // Selecting a free slot or one outside the table changes nothing.
    table.select(0);
    table.select(64);
    table.select(-1);
    EXPECT_EQ(table.current(), 0);
    table.select(1);
    EXPECT_EQ(table.current(), 1);
    table.close(99);  // outside the table: nothing
    EXPECT_EQ(table.current(), 1);
}

TEST_F(SerialRules, ARefusedSettingShowsInTheNextQuery) {
    ASSERT_EQ(table.open(ports, "0"), 0);
    // Set after opening, since opening itself may need to write the settings.
    line(0).refuse = true;
    table.set_baud(57600);
    // The query gives what the device kept, not what was asked for; set_baud() itself reports
    // nothing.
    EXPECT_EQ(table.baud(), 1200u);
    table.set_byte_size(6);
    EXPECT_EQ(table.byte_size(), 8);
}

TEST_F(SerialRules, SixtyFourSlotsThenOpeningFails) {
    for (int i = 0; i < SerialPortTable::kSlots; ++i)
        ASSERT_EQ(table.open(ports, std::to_string(i)), i);
    // The simulation does have a port "64", so it is the full table that makes this fail.
    EXPECT_EQ(table.open(ports, "64"), -1);
    EXPECT_EQ(table.current(), 63);
    table.select(3);
    EXPECT_EQ(table.open(ports, "missing"), -1);
    // A failed opening keeps the selection, whereas a successful one moves it to the new slot.
    EXPECT_EQ(table.current(), 3);
}

}  // namespace
}  // namespace kv
