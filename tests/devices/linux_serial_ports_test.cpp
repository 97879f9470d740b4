// Serial ports on real terminal devices: pseudo-terminal pairs, with the
// test (or a child process of it) as the peer on the master side.
#include "platform/linux_serial_ports.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

#include "devices/serial_port_table.h"
#include "support/pty_pair.h"

namespace kv {
namespace {

using test::PtyPair;
using Clock = std::chrono::steady_clock;

int64_t ms_since(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

TEST(LinuxSerialPorts, ComNamesMapToTheSettingOrTheFirstDeviceThatExists) {
    const std::map<std::string, std::string> env{{"KOVRA_COM3", "/dev/ttyUSB7"}};
    const auto lookup = [&](const char* name) -> const char* {
        auto found = env.find(name);
        return found == env.end() ? nullptr : found->second.c_str();
    };
    const std::vector<std::string> present{"/dev/ttyS0", "/dev/ttyUSB1", "/dev/ttyS1",
                                           "/dev/ttyACM4", "/dev/ttyS255"};
    const auto exists = [&](const std::string& p) {
        return std::find(present.begin(), present.end(), p) != present.end();
    };
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"COM1", "/dev/ttyS0"},     {" com 1 ", "/dev/ttyS0"},  {"\\\\.\\COM1", "/dev/ttyS0"},
        {"COM2", "/dev/ttyS1"},     {"COM5", "/dev/ttyACM4"},   {"COM3", "/dev/ttyUSB7"},
        {"COM256", "/dev/ttyS255"}, {"COM257", ""},             {"COM0", ""},
        {"COM01", ""},              {"COM4", ""},               {"LPT1", ""},
        {"COM", ""},                {" /dev/pts/3 ", "/dev/pts/3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(serial_device_path(c.name, lookup, exists), c.path) << c.name;
}

TEST(LinuxSerialPorts, OnlyTerminalDevicesOpenAndEachOnlyOnce) {
    LinuxSerialPorts ports([](const char*) -> const char* { return nullptr; });
    EXPECT_EQ(ports.open("/dev/null"), nullptr);  // a device, but no terminal
    EXPECT_EQ(ports.open("/etc/hostname"), nullptr);
    EXPECT_EQ(ports.open("/dev/kovra-no-such-port"), nullptr);
    EXPECT_EQ(ports.open("COM257"), nullptr);
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    std::unique_ptr<SerialPort> first = ports.open(pty.slave());
    ASSERT_NE(first, nullptr);
    // Even for the superuser, whom TIOCEXCL lets through, the lock holds.
    EXPECT_EQ(ports.open(pty.slave()), nullptr);
    first.reset();
    EXPECT_NE(ports.open(pty.slave()), nullptr);
}

// A peer process on the master side that answers every byte upper-cased,
// until it receives 4.
pid_t start_upper_casing_peer(int master) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    for (;;) {
        unsigned char b;
        if (::read(master, &b, 1) != 1 || b == 4) _exit(0);
        b = static_cast<unsigned char>(std::toupper(b));
        if (::write(master, &b, 1) != 1) _exit(1);
    }
}

TEST(SerialPortTable, TalksWithAPeerProcessBothWays) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    LinuxSerialPorts ports;
    SerialPortTable table;
    ASSERT_EQ(table.open(ports, pty.slave()), 0);
    const pid_t peer = start_upper_casing_peer(pty.master());
    ASSERT_GT(peer, 0);
    table.write_text("serial");
    std::string answer;
    for (int i = 0; i < 6; ++i)
        answer += table.read_text();
    EXPECT_EQ(answer, "SERIAL");
    table.write_byte(4);
    int status = 0;
    ASSERT_EQ(waitpid(peer, &status, 0), peer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Every byte value passes, 0 and 255 (which the line marks) included.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    pty.send(all);
    std::string got;
    for (int b = 0; b < 256; ++b)
        got += static_cast<char>(table.read_byte());
    EXPECT_EQ(got, all);
    EXPECT_FALSE(table.input_waiting());
    pty.send("x");
    const auto start = Clock::now();
    while (!table.input_waiting() && ms_since(start) < 2000) {
    }
    EXPECT_TRUE(table.input_waiting());
    EXPECT_EQ(table.read_byte(), 'x');
}

TEST(SerialPortTable, ASilentLineEndsAReadAfterAboutATenthOfASecond) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    LinuxSerialPorts ports;
    SerialPortTable table;
    ASSERT_EQ(table.open(ports, pty.slave()), 0);
    auto start = Clock::now();
    EXPECT_EQ(table.read_text(), "");
    const int64_t text_ms = ms_since(start);
    start = Clock::now();
    EXPECT_EQ(table.read_byte(), 0);
    const int64_t byte_ms = ms_since(start);
    for (const int64_t ms : {text_ms, byte_ms}) {
        EXPECT_GE(ms, 90);
        EXPECT_LT(ms, 1000);
    }
}

TEST(SerialPortTable, SettingsReachTheDeviceAndAreReadBackFromIt) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    // The device starts as a terminal does: line editing, echo, 38400 baud.
    LinuxSerialPorts ports;
    SerialPortTable table;
    ASSERT_EQ(table.open(ports, pty.slave()), 0);
    termios t = pty.slave_settings();
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(t.c_oflag & OPOST);
    EXPECT_FALSE(t.c_iflag & (ICRNL | IXON | IXOFF));
    EXPECT_FALSE(t.c_cflag & CRTSCTS);
    EXPECT_EQ(table.baud(), 38400u);

    table.set_baud(115200);
    table.set_stop_bits(true);
    t = pty.slave_settings();
    EXPECT_EQ(cfgetospeed(&t), B115200);
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_EQ(table.baud(), 115200u);
    EXPECT_TRUE(table.stop_bits());
    table.set_stop_bits(false);
    EXPECT_FALSE(pty.slave_settings().c_cflag & CSTOPB);

    // A rate the device does not take is refused: the rate stays.
    table.set_baud(12345);
    EXPECT_EQ(table.baud(), 115200u);
    t = pty.slave_settings();
    EXPECT_EQ(cfgetospeed(&t), B115200);

    // A pseudo-terminal keeps 8 data bits and no parity whatever it is
    // asked (only the checking of received bytes is taken): the table
    // shows what the device kept.
    table.set_byte_size(7);
    table.set_parity(2);
    t = pty.slave_settings();
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t{CS8});
    EXPECT_TRUE(t.c_iflag & INPCK);
    EXPECT_EQ(table.byte_size(), 8);
    EXPECT_EQ(table.parity(), 0);
    table.set_parity(0);
    EXPECT_FALSE(pty.slave_settings().c_iflag & INPCK);
}

TEST(SerialPortTable, SixtyFourPortsOpenAndTheSixtyFifthFails) {
    std::vector<std::unique_ptr<PtyPair>> ptys;
    LinuxSerialPorts ports;
    SerialPortTable table;
    for (int i = 0; i < SerialPortTable::kSlots; ++i) {
        ptys.push_back(std::make_unique<PtyPair>());
        ASSERT_TRUE(ptys.back()->ok());
        ASSERT_EQ(table.open(ports, ptys.back()->slave()), i);
    }
    PtyPair one_more;
    ASSERT_TRUE(one_more.ok());
    EXPECT_EQ(table.open(ports, one_more.slave()), -1);
    EXPECT_EQ(table.current(), 63);
    // A missing port fails too and leaves the current slot where it was.
    table.close(10);
    table.select(5);
    EXPECT_EQ(table.open(ports, "/dev/kovra-no-such-port"), -1);
    EXPECT_EQ(table.current(), 5);
    EXPECT_EQ(table.open(ports, one_more.slave()), 10);
    table.close_all();
    EXPECT_EQ(table.current(), 0);
    EXPECT_EQ(table.open(ports, ptys[0]->slave()), 0);
}

}  // namespace
}  // namespace kv
