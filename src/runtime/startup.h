#pragma once
// The runtime's process from start to exit: start-up, the run and shutdown.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/notices.h"
#include "platform/host.h"
#include "process/tick_length.h"

namespace kv {

struct StartOptions {
    // Where the program image is: a file (raw, packed or PE), or bytes that
    // the executable carries (its own attached image, the built-in sample).
    std::string image_path;
    std::span<const uint8_t> image_bytes;
    // The program's own full path (what `exec_name` shows); the name it was
    // started by and its arguments, which make its command line.
    std::string program_path;
    std::string command_name;
    std::vector<std::string> arguments;
    // The random generator's seed; none: made from the local time at start.
    std::optional<uint32_t> random_seed;
    // Tell on stderr what the language does silently (kovra run --warn).
    bool warn = false;
    // The source the image was built from and its line table, where known:
    // the notices name their places in it.
    std::string source_file;
    std::vector<SourcePlace> source_places;
    // The main timer's period: one tick of the timing rules, unless the
    // backend asks for its own (a desktop window: kWindowTimerPeriodMs).
    uint32_t timer_period_ms = kTickMs;
};

// Runs the program and ends the process with its return code, or with 251
// (missing or damaged image), 252 (no main window) or 253 (no memory).
[[noreturn]] void start_runtime(const StartOptions& options, Host& host);

// The command line the program sees: each part quoted when it is empty or
// holds a blank or a quote (a quote inside is doubled).
std::string make_command_line(const std::string& program, const std::vector<std::string>& args);

}  // namespace kv
