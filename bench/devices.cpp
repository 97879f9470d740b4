// The devices' byte and reading paths.
//   serial_write_bytes     com_byte writes on a pseudo-terminal pair set to
//                          115200 baud, the peer draining the master; beside it
//                          the counter line_rate_bytes_per_second says what a
//                          real line at that rate carries (11520 bytes/s, 8N1)
//   serial_round_trip      one byte written and its echo read back (a peer
//                          thread echoes on the master)
//   joystick_reads         headless joystick reads, one per tick (each tick
//                          clears the reading, so every read asks the
//                          scripted joystick), in reads per second
// Run: build/bench/bench_devices
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "devices/joystick_states.h"
#include "devices/serial_port_table.h"
#include "platform/event_script.h"
#include "platform/headless/headless_host.h"
#include "platform/headless/scripted_joysticks.h"
#include "platform/linux_serial_ports.h"

using namespace kv;

namespace {

struct Pty {
    int master = -1;
    std::string slave;
    Pty() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) std::abort();
        slave = ptsname(master);
    }
    ~Pty() { ::close(master); }
};

// The peer on the master side: drains (or echoes) until told to stop.
class Peer {
  public:
    Peer(int master, bool echo)
        : thread_([this, master, echo] {
              char buffer[4096];
              while (!stop_) {
                  pollfd p{master, POLLIN, 0};
                  if (poll(&p, 1, 20) <= 0) continue;
                  const ssize_t n = ::read(master, buffer, sizeof buffer);
                  if (n > 0 && echo) (void)!::write(master, buffer, static_cast<size_t>(n));
              }
          }) {}
    ~Peer() {
        stop_ = true;
        thread_.join();
    }

  private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void serial_write_bytes(benchmark::State& s) {
    Pty pty;
    LinuxSerialPorts ports;
    SerialPortTable table;
    if (table.open(ports, pty.slave) != 0) {
        s.SkipWithError("the pseudo-terminal does not open");
        return;
    }
    table.set_baud(115200);
    Peer peer(pty.master, false);
    for (auto _ : s)
        table.write_byte(0x55);
    s.SetBytesProcessed(static_cast<int64_t>(s.iterations()));
    s.counters["line_rate_bytes_per_second"] = 115200.0 / 10.0;
}
BENCHMARK(serial_write_bytes)->UseRealTime();

void serial_round_trip(benchmark::State& s) {
    Pty pty;
    LinuxSerialPorts ports;
    SerialPortTable table;
    if (table.open(ports, pty.slave) != 0) {
        s.SkipWithError("the pseudo-terminal does not open");
        return;
    }
    table.set_baud(115200);
    Peer peer(pty.master, true);
    int lost = 0;
    for (auto _ : s) {
        table.write_byte(0x41);
        if (table.read_byte() != 0x41) ++lost;
    }
    s.SetBytesProcessed(static_cast<int64_t>(s.iterations()));
    s.counters["lost"] = lost;
}
BENCHMARK(serial_round_trip)->UseRealTime();

void joystick_reads(benchmark::State& s) {
    HeadlessOptions options;
    options.events = *parse_event_script("0 joystick 0 1000 60000 32767 5\n");
    HeadlessClock clock(options);
    HeadlessMessages messages(clock, options);
    ScriptedJoysticks joysticks(messages, options.events);
    JoystickStates states;
    double sum = 0;
    for (auto _ : s) {
        states.tick();
        states.update(joysticks, 0);
        sum += states.axis(0, 0);
    }
    benchmark::DoNotOptimize(sum);
    s.SetItemsProcessed(static_cast<int64_t>(s.iterations()));
}
BENCHMARK(joystick_reads);

}  // namespace

BENCHMARK_MAIN();
