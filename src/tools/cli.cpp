#include "tools/cli.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "image/patch_record.h"
#include "platform/headless/event_script.h"
#include "platform/headless/headless_host.h"
#include "platform/process_console.h"
#include "platform/process_environment.h"
#include "runtime/startup.h"
#include "tools/pack.h"
#include "tools/source_commands.h"

namespace kv {

namespace {

constexpr int kUsageError = 2;

const char kHelp[] =
    "kovra: runs programs of the Kovra language\n"
    "\n"
    "usage:\n"
    "  kovra run [options] [IMAGE [ARGS...]]  run a program image (none: the built-in sample)\n"
    "  kovra build SOURCE -o IMAGE            build a program image from a source of the language\n"
    "  kovra dump IMAGE [-o DIR]              write a program image as a source (media files into "
    "DIR)\n"
    "  kovra pack IMAGE -o FILE               write FILE, a standalone executable that runs IMAGE\n"
    "  kovra --help                           show this help\n"
    "  kovra --version                        show the version\n"
    "\n"
    "`kovra run --help` lists the run options.\n";

const char kRunHelp[] =
    "usage: kovra run [options] [IMAGE [ARGS...]]\n"
    "\n"
    "Runs a program image. IMAGE may be a raw image file, an executable made by\n"
    "`kovra pack`, or a Windows executable that carries an image in a .kovprg section.\n"
    "Without IMAGE the built-in sample program runs. ARGS follow IMAGE on the\n"
    "program's command line. The exit status is the program's return code, or\n"
    "251 (image missing or damaged), 252 (no main window), 253 (out of memory).\n"
    "\n"
    "options:\n"
    "  --headless       run without a window (so far the only way programs run)\n"
    "  --realtime       waits take real time (default: virtual time, at full speed)\n"
    "  --max-ticks N    end the program after N timer ticks (a tick is 55 ms)\n"
    "  --events FILE    scripted events, one \"TICK EVENT\" per line; events: quit\n"
    "  -h, --help       show this help\n";

int usage_error(const std::string& what, const char* help_hint) {
    std::fprintf(stderr, "kovra: %s (see %s)\n", what.c_str(), help_hint);
    return kUsageError;
}

std::string full_path(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

std::string own_executable() {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string("kovra");
}

[[noreturn]] void run_headless(const StartOptions& start, HeadlessOptions headless) {
    static HeadlessClock clock(headless);
    static HeadlessMessages messages(clock, headless);
    static ProcessEnvironment environment;
    static ProcessConsole console;
    Host host;
    host.clock = &clock;
    host.messages = &messages;
    host.environment = &environment;
    host.console = &console;
    start_runtime(start, host);
}

int command_run(const std::vector<std::string>& args, std::span<const uint8_t> sample) {
    HeadlessOptions headless;
    size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (a.empty() || a[0] != '-') break;
        if (a == "-h" || a == "--help") {
            std::fputs(kRunHelp, stdout);
            return 0;
        } else if (a == "--headless") {
            // The only backend so far.
        } else if (a == "--realtime") {
            headless.realtime = true;
        } else if (a == "--max-ticks") {
            if (++i == args.size())
                return usage_error("--max-ticks needs a number", "kovra run --help");
            char* end = nullptr;
            unsigned long long n = std::strtoull(args[i].c_str(), &end, 10);
            if (args[i].empty() || *end || args[i][0] == '-' || n == 0)
                return usage_error("--max-ticks needs a positive number, not '" + args[i] + "'",
                                   "kovra run --help");
            headless.max_ticks = n;
        } else if (a == "--events") {
            if (++i == args.size()) return usage_error("--events needs a file", "kovra run --help");
            std::ifstream in(args[i], std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "kovra: %s: %s\n", args[i].c_str(), std::strerror(errno));
                return kUsageError;
            }
            std::stringstream text;
            text << in.rdbuf();
            EventScript script = parse_event_script(text.str());
            if (!script.ok()) {
                std::fprintf(stderr, "kovra: %s:%s\n", args[i].c_str(), script.error.c_str());
                return kUsageError;
            }
            headless.events = std::move(script.events);
        } else {
            return usage_error("unknown option '" + a + "'", "kovra run --help");
        }
    }
    StartOptions start;
    if (i < args.size()) {
        start.image_path = args[i];
        start.program_path = full_path(args[i]);
        start.command_name = args[i];
        start.arguments.assign(args.begin() + static_cast<long>(i) + 1, args.end());
    } else {
        start.image_bytes = sample;
        start.program_path = own_executable();
        start.command_name = start.program_path;
    }
    run_headless(start, headless);
}

int command_pack(const std::vector<std::string>& args) {
    std::string image, output;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-h" || args[i] == "--help") {
            std::fputs(
                "usage: kovra pack IMAGE -o FILE\n\nWrites FILE, a copy of kovra that runs IMAGE "
                "when started and hands it its whole command line.\n",
                stdout);
            return 0;
        } else if (args[i] == "-o") {
            if (++i == args.size()) return usage_error("-o needs a file name", "kovra pack --help");
            output = args[i];
        } else if (!args[i].empty() && args[i][0] == '-') {
            return usage_error("unknown option '" + args[i] + "'", "kovra pack --help");
        } else if (image.empty()) {
            image = args[i];
        } else {
            return usage_error("one IMAGE only", "kovra pack --help");
        }
    }
    if (image.empty() || output.empty())
        return usage_error("IMAGE and -o FILE are needed", "kovra pack --help");
    std::string error = pack_executable(image, output);
    if (!error.empty()) {
        std::fprintf(stderr, "kovra pack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int kovra_main(int argc, char** argv, std::span<const uint8_t> sample) {
    // A standalone executable runs its own image and has no options: the
    // whole command line belongs to the program.
    if (own_patch_record().size != 0) {
        StartOptions start;
        start.program_path = own_executable();
        start.image_path = start.program_path;
        start.command_name = argc > 0 ? argv[0] : start.program_path;
        start.arguments.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
        run_headless(start, HeadlessOptions{});
    }
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "-h" || args[0] == "--help" || args[0] == "help") {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (args[0] == "--version") {
        std::puts("kovra " KOVRA_VERSION);
        return 0;
    }
    const std::string command = args[0];
    args.erase(args.begin());
    if (command == "run") return command_run(args, sample);
    if (command == "pack") return command_pack(args);
    if (command == "build") return command_build(args);
    if (command == "dump") return command_dump(args);
    return usage_error("unknown command '" + command + "'", "kovra --help");
}

}  // namespace kv
