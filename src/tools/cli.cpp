/*
 * Reads the command line of the `kovra` executable and carries out what it asks. kovra_main first
 * looks for an image packed into the executable and runs that without reading options; otherwise
 * the first argument picks the command. command_run collects the options, checks them against each
 * other and fills a StartOptions. run_program_image then has choose_backend pick the window or the
 * headless parts and hands control to start_runtime, which ends the process itself. Checks that
 * can refuse a run therefore stand before that call.
 */
#include "tools/cli.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "graphics/screenshot.h"
#include "image/patch_record.h"
#include "platform/backend_loader.h"
#include "platform/event_script.h"
#include "platform/headless/headless_backend.h"
#include "platform/library_module.h"
#include "platform/problem_report.h"
#include "platform/quit_signals.h"
#include "platform/runner_files.h"
#include "platform/system_mixers.h"
#include "process/exit.h"
#include "runtime/startup.h"
#include "tools/device_options.h"
#include "tools/pack.h"
#include "tools/source_commands.h"

namespace kv {

namespace {

const char kHelp[] =
    "kovra: runs programs of the Kovra language\n"
    "\n"
    "usage:\n"
    "  kovra run [options] [IMAGE [ARGS...]]  run a program image (none: the built-in sample);\n"
    "                                         a SOURCE.kvs is built in memory and run\n"
    "  kovra build [--strict] SOURCE [-o IMAGE]  build a program image (default: SOURCE.kvi)\n"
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
    "`kovra pack`, or a Windows executable that carries an image in a .kovprg section;\n"
    "a source of the language (a name ending in .kvs) is built in memory first.\n"
    "Without IMAGE the built-in sample program runs. ARGS follow IMAGE on the\n"
    "program's command line. The exit status is the program's return code, or\n"
    "251 (image missing or damaged), 252 (no main window), 253 (out of memory),\n"
    "2 (a usage error: a wrong option, or a file named on the command line\n"
    "that cannot be used), or 1 (a source given as IMAGE has errors).\n"
    "\n"
    "options:\n"
    "  --headless       run without a window; so does a run with --events, --max-ticks,\n"
    "                   --start-time or --audio-out, and any run without a display\n"
    "  --record FILE    write the input the program receives in its window (and what\n"
    "                   its joysticks and dialogs answer) to FILE, an events file\n"
    "                   that --events replays headless; a write that fails ends the run\n"
    "  --realtime       waits take real time and sounds play through the system's audio\n"
    "                   device; the default for a headless run at a terminal (standard\n"
    "                   input and output), unless it has --events, --max-ticks,\n"
    "                   --start-time, --audio-out, --screenshot or --screenshots\n"
    "  --virtual-time   waits take virtual time, at full speed, the same on every run;\n"
    "                   the default for every other headless run\n"
    "  --start-time \"YYYY-MM-DD hh:mm:ss\"\n"
    "                   the local time at the start (default: now); with it the dates\n"
    "                   and the random numbers of a run are the same on every run\n"
    "  --warn           tell on stderr what the language does silently: calls beyond the\n"
    "                   depth budget, items left out, waits in console mode; the first of\n"
    "                   each kind at its FILE:LINE:COLUMN when the image's source is known\n"
    "                   (a SOURCE.kvs run, or IMAGE.kvi beside the source that built it),\n"
    "                   and at the end how many more there were\n"
    "  --seed N         the random generator's seed, 0 ... 4294967295 (default: made\n"
    "                   from the local time at the start)\n"
    "  --max-ticks N    end the program after N timer ticks (a tick is 55 ms)\n"
    "  --events FILE    scripted input, one \"TICK EVENT\" per line: key down|up KEY,\n"
    "                   char TEXT, charcode N, mouse move|press|release|dclick, close, quit,\n"
    "                   joystick N X Y Z BUTTONS|none (N 0 ... 3, axes 0 ... 65535),\n"
    "                   answer BUTTON|text TEXT|file NAME for the next dialog\n"
    "  --audio-out FILE write everything the program played to FILE, a 16-bit stereo\n"
    "                   22050 Hz WAV file (silence where nothing played); its header\n"
    "                   stays true while it grows, and a write that fails ends the run\n"
    "  --audio-limit SECONDS\n"
    "                   stop the capture after SECONDS of sound, 1 ... 48000 (default\n"
    "                   600); a line says when it stops there\n"
    "  --cd DISC        a simulated CD drive holding DISC, a text file with one line per\n"
    "                   track giving its length in seconds (decimals allowed; lines\n"
    "                   starting with # are comments); the disc starts at 2 seconds,\n"
    "                   plays in the run's time and its tracks sound as silence\n"
    "                   (default: $KOVRA_CD; without either, no CD drive)\n"
    "  --mixer FILE     simulated mixers described by FILE, a JSON file of devices,\n"
    "                   their lines, controls and raw values (docs/mixer.md); writes\n"
    "                   change the values for the run (default: $KOVRA_MIXER; without\n"
    "                   either, ALSA's mixers in a window and none headless)\n"
    "  --sandbox DIR    the program sees only DIR: every drive and every name lies\n"
    "                   inside it (symbolic links too), DIR is its current folder,\n"
    "                   exec and exec_wait start nothing and the clock cannot be set\n"
    "  --screenshot FILE.png\n"
    "                   write the graphic area as a PNG file when the program ends\n"
    "  --screenshots DIR --every N\n"
    "                   write the graphic area every N ticks (default 1) as DIR/TICK.png\n"
    "  -h, --help       show this help\n"
    "\n"
    "The run's own files (--events, --audio-out, --record, the screenshots) are\n"
    "regular files or new ones: a FIFO or a device in their place is refused.\n";

// Returns the exit status, so that a caller can print and leave in one return statement.
int usage_error(const std::string& what, const char* help_hint) {
    std::fprintf(stderr, "kovra: %s (see %s)\n", what.c_str(), help_hint);
    return kExitUsage;
}

// An image run beside a source that was changed after the image was built:
// the run shows the image, not the source as it reads now.
void tell_newer_source(const std::string& image_path) {
    // An image whose name does not end in .kvi gives an empty source name, and a source that does
    // not exist fails in stat. Both are ordinary runs, so nothing is said.
    const std::string source = source_beside(image_path);
    struct stat image_stat, source_stat;
    if (source.empty() || stat(image_path.c_str(), &image_stat) != 0 ||
        stat(source.c_str(), &source_stat) != 0)
        return;
    // The nanoseconds count only between equal seconds. Equal times are not newer, so a source and
    // an image with the same time stamp give no message.
    const auto newer = [](const struct timespec& a, const struct timespec& b) {
        return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
    };
    if (newer(source_stat.st_mtim, image_stat.st_mtim))
        std::fprintf(stderr,
                     "kovra: %s is newer than %s, which runs as it was built; to run the source "
                     "as it reads now: kovra build %s (or kovra run %s)\n",
                     source.c_str(), image_path.c_str(), source.c_str(), source.c_str());
}

// realpath follows symbolic links and needs a path that exists; where it fails, the path stays as
// it was given.
std::string full_path(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// Only puts the current directory in front, so it also serves files that are still to be written,
// which realpath could not resolve. An empty path stays empty because it means that the option was
// not given. It must be called before the current directory changes.
std::string absolute(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    char here[PATH_MAX];
    return getcwd(here, sizeof here) ? std::string(here) + "/" + path : path;
}

// readlink writes no terminating zero, so the string is made from the returned length. If the link
// cannot be read, the plain name has to do.
std::string own_executable() {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string("kovra");
}

// by_run means that neither time option was given, and headless_in_real_time decides from the rest
// of the run.
enum class TimeChoice : uint8_t { by_run, real, virtual_time };

// The default values describe a plain run without options, which is what a packed executable uses.
// headless and scripted are kept apart because headless alone still allows real time at a
// terminal, while scripted rules it out unless --realtime is given.
struct RunOptions {
    bool headless = false;
    bool scripted = false;     // --events, --max-ticks, --start-time or --audio-out: a headless run
    bool screenshots = false;  // --screenshot or --screenshots
    TimeChoice time = TimeChoice::by_run;  // --realtime, --virtual-time
    std::string record_path;               // --record: the desktop's input, as an events file
    HeadlessBackendOptions parts;
    std::string audio_out;  // the captured sound output; empty: none
    // Left empty when the option is absent, so that command_run can refuse a limit without a
    // capture, and choose_backend can put the default in its place.
    std::optional<uint32_t> audio_limit;  // --audio-limit: seconds of the capture at most
};

// A display to open a window on: an X server or a Wayland compositor.
bool display_present() {
    // A variable that is set to an empty string counts as not set.
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

// The backend, the timer period and the check of --record all depend on this answer. They must
// agree, so each asks here instead of testing the options itself.
bool desktop_run(const RunOptions& options) {
    return !options.headless && !options.scripted && display_present();
}

// A headless run in front of a person (standard input and output are a
// terminal) runs in real time, so a wait lasts as long as it says; one that
// is scripted, records screenshots or is fed by other programs runs in
// virtual time, the same on every run. --realtime and --virtual-time decide
// it outright.
bool headless_in_real_time(const RunOptions& options) {
    if (options.time != TimeChoice::by_run) return options.time == TimeChoice::real;
    // Both ends must be a terminal: with the output piped into another program, the same command
    // runs in virtual time.
    return !options.scripted && !options.screenshots && isatty(STDIN_FILENO) &&
           isatty(STDOUT_FILENO);
}

// A run in real time whose sounds find no audio device says so, once.
void tell_sound_not_heard() {
    // Static, because the function is handed to the sound output as a callback and has no object
    // to keep the flag in.
    static bool told = false;
    if (told) return;
    told = true;
    report_problem(
        "kovra: no audio device could be opened: the program's sounds are not heard "
        "(--audio-out FILE captures them)");
}

// A runner's file that fails in the middle of the run ends it with one line
// and status 2. The end comes as a quit does, through the message loop, so
// that shutdown still runs and the program's own pending writes reach their
// files.
void end_run_for(const std::string& line) {
    // The status is fixed before the quit is requested, so the shutdown that follows finds it
    // already set.
    report_problem(line);
    force_exit_status(kExitUsage);
    request_quit();
}

// What an audio capture that ends early says: at its limit the run goes on
// without it; a write that fails ends the run (what was written stays
// readable).
WavCapture::Notice capture_notice(const std::string& path, uint32_t limit) {
    // The path and the limit are captured by value: the notice is called during the run, long
    // after this function has returned and its references would have ended.
    return [path, limit](CaptureEnd end, const std::string& reason) {
        if (end == CaptureEnd::limit_reached)
            report_problem("kovra: " + path + ": the audio capture stopped at its limit of " +
                           std::to_string(limit) +
                           " seconds; --audio-limit SECONDS sets another");
        else
            end_run_for("kovra: " + path + ": the audio capture failed: " + reason +
                        "; the file holds what came before");
    };
}

// The one place that picks a backend: headless when asked, when the run is
// scripted (events, a tick limit, a start time, captured sound) or when
// there is no display; else the desktop. Fails when the backend's parts
// cannot be set up (the sandbox, the recording or the sound capture file).
Result<std::unique_ptr<Backend>> choose_backend(const RunOptions& options) {
    // A copy, since the options are const and the branches below add the sound output, the music
    // mode or the window's refusal to it.
    HeadlessBackendOptions parts = options.parts;
    parts.time_and_events.realtime = headless_in_real_time(options);
    if (desktop_run(options)) {
        // The desktop gets the shared parts only. The events and the time settings belong to
        // scripted runs, and those do not come here.
        DesktopOptions desktop;
        desktop.shared = options.parts.shared;
        desktop.record_path = options.record_path;
        // The system's mixers: ALSA's cards, its module loaded at the first
        // mixer element.
        static SystemMixers system_mixers;
        // The desktop receives a pointer, so the mixers are static and outlive this function.
        desktop.mixers = &system_mixers;
        desktop.record_failed = [](const std::string& what) {
            end_run_for("kovra: --record " + what +
                        ": the recording failed; the file holds the input before");
        };
        // With the module loaded, the function ends here with the desktop's own result. Without
        // it, control falls through to the headless backend below, which carries the refusal.
        if (Result<void> module = load_desktop_module(); module) {
            return load_desktop_backend(desktop);
        } else {
            // Start-up still runs in its order (the colour table and the
            // program image are checked first, each with its own exit code)
            // on headless parts, and ends when the main window is to be
            // made, giving the module's reason.
            parts.window_refusal = "the window module " + module_file_name("desktop") +
                                   " could not be loaded: " + module.error() +
                                   "; run with --headless or reinstall kovra";
        }
    } else if (parts.time_and_events.realtime && options.audio_out.empty()) {
        // A run in real time plays its sounds through the system's audio
        // device, unless its sound output is captured into a file.
        static Result<std::unique_ptr<SoundOutput>> system_audio =
            load_system_sound_output(tell_sound_not_heard);
        // parts takes a plain pointer; the static result above keeps owning the sound output until
        // the process ends. A module that cannot be loaded does not stop the run, which goes on
        // without being heard.
        if (system_audio) {
            parts.sound_output = system_audio->get();
            parts.music = MusicRendering::required;
        } else {
            // This message is about the module. A device that does not open although the module is
            // there is told by tell_sound_not_heard instead.
            std::fprintf(stderr,
                         "kovra: the audio module %s could not be loaded: %s; the program's "
                         "sounds are not heard\n",
                         module_file_name("desktop").c_str(), system_audio.error().c_str());
        }
    }
    // Captured sound holds the music too.
    if (!options.audio_out.empty()) parts.music = MusicRendering::where_possible;
    // Reached by headless runs and by a desktop run without its module, after all branches have
    // put their part into parts.
    Result<std::unique_ptr<HeadlessBackend>> backend = make_headless_backend(parts);
    if (!backend) return backend.failure();
    if (!options.audio_out.empty()) {
        // Static, so that the exit step below can use it without a capture. The pointer stays
        // valid when the backend is returned, because moving a unique_ptr leaves the object where
        // it is. One initialisation is enough: a process chooses its backend once, as
        // run_program_image does not return.
        static HeadlessSoundOutput* capturing = &(*backend)->sound_output();
        const uint32_t limit = options.audio_limit.value_or(WavCapture::kDefaultLimitSeconds);
        if (Result<void> capture = capturing->capture_to(options.audio_out, limit,
                                                         capture_notice(options.audio_out, limit));
            !capture)
            return failure(options.audio_out + ": " + capture.error());
        // The process ends through its exit steps: the capture is completed there.
        on_exit([] { capturing->finish_capture(); });
    }
    // Converts the pointer to the base type; the backend object itself does not move.
    return std::unique_ptr<Backend>(std::move(*backend));
}

// Takes the start options by value because the timer period may still change. The function does
// not return: start_runtime ends the process, and until then this frame owns the backend whose
// host the runtime uses.
[[noreturn]] void run_program_image(StartOptions start, const RunOptions& options) {
    Result<std::unique_ptr<Backend>> chosen = choose_backend(options);
    // A backend that cannot be set up is answered like a wrong option, with the usage status,
    // before the runtime has started.
    if (!chosen) exit_with_message(kExitUsage, "kovra: " + chosen.error());
    std::unique_ptr<Backend> backend = std::move(*chosen);
    // A window ticks as the language's timer does on current systems;
    // headless runs keep the tick of the timing rules (process/tick_length.h).
    if (desktop_run(options)) start.timer_period_ms = kWindowTimerPeriodMs;
    start_runtime(start, backend->host());
}

// "YYYY-MM-DD hh:mm:ss" in local time, as milliseconds since 1970 (UTC).
bool parse_start_time(const std::string& text, int64_t& unix_ms) {
    std::tm parts{};
    char end = 0;
    // The seventh conversion is there to catch trailing text. "2024-05-01 10:00:00" fills six
    // fields and passes; with an "x" behind it the count is seven, and with the seconds left out
    // it is five, and both are refused.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &parts.tm_year, &parts.tm_mon,
                    &parts.tm_mday, &parts.tm_hour, &parts.tm_min, &parts.tm_sec, &end) != 6)
        return false;
    // mktime rewrites the fields it is given, so the values as typed are kept for the comparison
    // below.
    const std::tm wanted = parts;
    // The structure counts years from 1900 and months from 0: 2024-05 is stored as 124 and 4.
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    // A negative value lets mktime find out whether daylight saving time applies on that date.
    parts.tm_isdst = -1;
    // For 2024-02-30 it gives 1 March, and month 3 against the wanted 2 refuses the text. The time
    // of day is held to its range instead of being compared, so 24:00:00 and a 60th second are
    // refused as well.
    std::time_t seconds = std::mktime(&parts);
    // mktime normalises 2024-02-30 into March: such a date is refused.
    if (seconds == -1 || parts.tm_year + 1900 != wanted.tm_year ||
        parts.tm_mon + 1 != wanted.tm_mon || parts.tm_mday != wanted.tm_mday ||
        wanted.tm_hour > 23 || wanted.tm_min > 59 || wanted.tm_sec > 59 || wanted.tm_year < 1601)
        return false;
    // Widened to 64 bits before the multiplication, so the milliseconds do not depend on the width
    // of time_t.
    unix_ms = int64_t{seconds} * 1000;
    return true;
}

// A file the runner writes must not be a program: `--audio-out game.kvi`,
// with the option's own name forgotten, would otherwise truncate the image
// that was meant to run. A source, an image (by its name or its magic word)
// or an executable file is refused.
bool names_a_program(const std::string& path) {
    // Compares from the end of the path and lowers only the path's letters, so a suffix passed in
    // must be in lower case: "GAME.KVI" matches ".kvi".
    auto ends_with = [&](const char* suffix) {
        const size_t n = std::strlen(suffix);
        if (path.size() < n) return false;
        for (size_t k = 0; k < n; ++k)
            if (std::tolower(static_cast<unsigned char>(path[path.size() - n + k])) != suffix[k])
                return false;
        return true;
    };
    // The name decides alone, before the disk is looked at, so a file that does not exist yet is
    // refused under these extensions too.
    if (ends_with(".kvi") || ends_with(".kvs")) return true;
    struct stat st{};
    // Only a regular file is opened below; opening a FIFO for reading could block until somebody
    // writes to it. A name that does not exist holds no program.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // One execute bit is enough, whether it is the owner's, the group's or everybody's.
    if (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) return true;
    char head[4] = {};
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    const size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    // All four bytes must be there, so an empty or shorter file is not taken for an image. The
    // fourth byte has to be 1 after either of the two words.
    return got == 4 && head[3] == 1 &&
           (std::memcmp(head, "KVR", 3) == 0 || std::memcmp(head, "REL", 3) == 0);
}

// Options are read up to the first argument without a leading dash, or up to "--". From there on i
// marks IMAGE, and what follows it belongs to the program, even if it looks like an option. The
// function returns only for the help text or an error; a run that starts ends in
// run_program_image.
int command_run(const std::vector<std::string>& args, std::span<const uint8_t> sample) {
    RunOptions options;
    // A reference into options: what is set through it reaches choose_backend as part of
    // options.parts.
    HeadlessOptions& headless = options.parts.time_and_events;
    ScreenshotOptions shots;
    std::optional<uint32_t> seed;
    bool warn = false;
    DeviceFiles device_files;
    size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Lets an image with a leading dash be named: in `kovra run -- -game.kvi` the index is
        // moved past the "--" and stops at the image.
        if (a == "--") {
            ++i;
            break;
        }
        // An empty argument ends the options as well and is then taken as IMAGE.
        if (a.empty() || a[0] != '-') break;
        if (a == "-h" || a == "--help") {
            std::fputs(kRunHelp, stdout);
            return 0;
        } else if (a == "--headless") {
            options.headless = true;
        } else if (a == "--realtime" || a == "--virtual-time") {
            const TimeChoice choice =
                a == "--realtime" ? TimeChoice::real : TimeChoice::virtual_time;
            // Giving the same choice twice is accepted; only the opposite one is refused.
            if (options.time != TimeChoice::by_run && options.time != choice)
                return usage_error("--realtime and --virtual-time exclude each other",
                                   "kovra run --help");
            options.time = choice;
        } else if (a == "--start-time") {
            // An option's value is simply the next argument, whatever it looks like, and the index
            // moves on so that the loop does not read it again as an option.
            if (++i == args.size())
                return usage_error("--start-time needs \"YYYY-MM-DD hh:mm:ss\"",
                                   "kovra run --help");
            int64_t unix_ms = 0;
            if (!parse_start_time(args[i], unix_ms))
                return usage_error(
                    "--start-time needs a local time \"YYYY-MM-DD hh:mm:ss\", not '" + args[i] +
                        "'",
                    "kovra run --help");
            headless.start_unix_ms = unix_ms;
            // Makes desktop_run false, so the run is headless even where there is a display.
            options.scripted = true;
        } else if (a == "--record") {
            if (++i == args.size()) return usage_error("--record needs a file", "kovra run --help");
            options.record_path = args[i];
        } else if (a == "--warn") {
            warn = true;
        } else if (a == "--seed") {
            if (++i == args.size()) return usage_error("--seed needs a number", "kovra run --help");
            char* end = nullptr;
            // strtoull reports an overflow through errno and leaves it alone on success, so an old
            // value has to be cleared first.
            errno = 0;
            unsigned long long n = std::strtoull(args[i].c_str(), &end, 10);
            // strtoull alone is too lenient: it gives 0 for an empty text, accepts "-1" by
            // wrapping it round, and stops at the x of "12x". Each case has its own test. The last
            // one keeps 4294967296 from becoming seed 0 in the 32-bit cast.
            if (args[i].empty() || *end || args[i][0] == '-' || errno || n > 0xffffffffull)
                return usage_error(
                    "--seed needs a number from 0 to 4294967295, not '" + args[i] + "'",
                    "kovra run --help");
            seed = static_cast<uint32_t>(n);
        } else if (a == "--max-ticks") {
            if (++i == args.size())
                return usage_error("--max-ticks needs a number", "kovra run --help");
            char* end = nullptr;
            errno = 0;
            unsigned long long n = std::strtoull(args[i].c_str(), &end, 10);
            // Zero is refused here, unlike for --seed. At the top only a number too large for
            // strtoull itself is refused.
            if (args[i].empty() || *end || args[i][0] == '-' || n == 0 || errno == ERANGE)
                return usage_error("--max-ticks needs a positive number, not '" + args[i] + "'",
                                   "kovra run --help");
            headless.max_ticks = n;
            options.scripted = true;
        } else if (a == "--audio-out") {
            if (++i == args.size())
                return usage_error("--audio-out needs a file", "kovra run --help");
            options.audio_out = args[i];
            options.scripted = true;
        } else if (a == "--audio-limit") {
            // Stays null when the value is missing. The test of i against the size stands first in
            // the condition below, so the pointer is not followed in that case.
            char* end = nullptr;
            const unsigned long long n =
                ++i < args.size() ? std::strtoull(args[i].c_str(), &end, 10) : 0;
            // errno is not needed here: on overflow strtoull returns its largest value, which the
            // upper limit refuses.
            if (i == args.size() || args[i].empty() || *end || args[i][0] == '-' || n == 0 ||
                n > WavCapture::kMaxSeconds)
                return usage_error("--audio-limit needs a number of seconds from 1 to " +
                                       std::to_string(WavCapture::kMaxSeconds),
                                   "kovra run --help");
            options.audio_limit = static_cast<uint32_t>(n);
        } else if (a == "--sandbox") {
            if (++i == args.size())
                return usage_error("--sandbox needs a directory", "kovra run --help");
            struct stat st;
            // Kept apart from the directory test because errno holds a reason only when stat
            // itself failed; for a file that is not a directory it would give a misleading text.
            const bool found = stat(args[i].c_str(), &st) == 0;
            if (!found || !S_ISDIR(st.st_mode)) {
                std::fprintf(stderr, "kovra: %s: %s\n", args[i].c_str(),
                             found ? "not a directory" : std::strerror(errno));
                return kExitUsage;
            }
            // Resolved now, while a relative name still counts from the directory where kovra was
            // started.
            options.parts.shared.sandbox = full_path(args[i]);
            // The boxed program may write there: no module is taken from it.
            keep_modules_out_of(options.parts.shared.sandbox);
        } else if (a == "--cd") {
            if (++i == args.size() || args[i].empty())
                return usage_error("--cd needs a disc file", "kovra run --help");
            device_files.cd = args[i];
        } else if (a == "--mixer") {
            if (++i == args.size() || args[i].empty())
                return usage_error("--mixer needs a mixer file", "kovra run --help");
            device_files.mixer = args[i];
        } else if (a == "--events") {
            if (++i == args.size()) return usage_error("--events needs a file", "kovra run --help");
            // Read and parsed while the options are still being looked at, so a faulty script
            // stops the command before a backend exists. It also means that the name needs no
            // conversion for the sandbox later.
            Result<std::string> text = read_runner_file(args[i]);
            if (!text) {
                std::fprintf(stderr, "kovra: %s: %s\n", args[i].c_str(), text.error().c_str());
                return kExitUsage;
            }
            Result<std::vector<ScriptedEvent>> script = parse_event_script(*text);
            if (!script) {
                std::fprintf(stderr, "kovra: %s:%s\n", args[i].c_str(), script.error().c_str());
                return kExitUsage;
            }
            headless.events = std::move(*script);
            options.scripted = true;
        } else if (a == "--screenshot" || a == "--screenshots") {
            if (++i == args.size())
                return usage_error(a + " needs a " + (a == "--screenshot" ? "file" : "folder"),
                                   "kovra run --help");
            // An empty name would mean no screenshot at all: refused, as a
            // name that cannot be written is.
            if (args[i].empty())
                return usage_error(a + " needs a " + (a == "--screenshot" ? "file" : "folder") +
                                       " name, not an empty one",
                                   "kovra run --help");
            (a == "--screenshot" ? shots.at_end : shots.directory) = args[i];
            // Rules out real time by default, as headless_in_real_time reads it, but does not make
            // the run headless: a window can be captured too.
            options.screenshots = true;
        } else if (a == "--every") {
            char* end = nullptr;
            const unsigned long long n =
                ++i < args.size() ? std::strtoull(args[i].c_str(), &end, 10) : 0;
            // The upper bound keeps the cast to 32 bits from cutting the number; 4294967296 would
            // otherwise become 0.
            if (i == args.size() || args[i].empty() || *end || args[i][0] == '-' || n == 0 ||
                n > 0xffffffffull)
                return usage_error("--every needs a positive number of ticks", "kovra run --help");
            shots.every = static_cast<uint32_t>(n);
        } else {
            return usage_error("unknown option '" + a + "'", "kovra run --help");
        }
    }
    // Done after the loop, so when --cd or --mixer is repeated only the last file is loaded. The
    // call is made even when neither option was given.
    if (Result<void> devices = load_simulated_devices(device_files, options.parts.shared.simulated);
        !devices) {
        std::fprintf(stderr, "kovra: %s\n", devices.error().c_str());
        return kExitUsage;
    }
    // This waits until all options are known, because a --headless or --events may stand after
    // --record on the command line.
    if (!options.record_path.empty() && !desktop_run(options))
        return usage_error(
            "--record records a run in a window: it needs a display and a run "
            "without --headless, --events, --max-ticks, --start-time and --audio-out",
            "kovra run --help");
    // The sandbox becomes the current directory: the runner's own files are
    // named from where kovra was started.
    const bool sandboxed = !options.parts.shared.sandbox.empty();
    // An option that was not given has an empty path, and absolute leaves it empty, so the tests
    // for emptiness further down still hold.
    if (sandboxed) {
        options.audio_out = absolute(options.audio_out);
        shots.at_end = absolute(shots.at_end);
        shots.directory = absolute(shots.directory);
        if (!options.record_path.empty()) options.record_path = absolute(options.record_path);
    }
    // The list is made after the sandbox step, so the names checked are the ones that will be
    // written. The screenshots' folder is not among them, since it is a directory and not a file
    // that would be truncated.
    for (const auto& [option, path] : {std::pair{"--audio-out", options.audio_out},
                                       std::pair{"--screenshot", shots.at_end},
                                       std::pair{"--record", options.record_path}})
        if (!path.empty() && names_a_program(path))
            return usage_error(std::string(option) + " would overwrite the program '" + path +
                                   "': give the file to write after " + option +
                                   " and the program after the options",
                               "kovra run --help");
    // The order of the two options does not matter, as this is checked only after the loop.
    if (options.audio_limit && options.audio_out.empty())
        return usage_error("--audio-limit needs --audio-out FILE", "kovra run --help");
    // The final screenshot is written when the run ends: a name that cannot
    // be a file is refused before the run.
    if (!shots.at_end.empty())
        if (Result<void> usable = check_runner_output(shots.at_end); !usable) {
            std::fprintf(stderr, "kovra: %s: %s\n", shots.at_end.c_str(), usable.error().c_str());
            return kExitUsage;
        }
    if (shots.every != 1 && shots.directory.empty())
        return usage_error("--every needs --screenshots DIR", "kovra run --help");
    // Missing parent folders are made too, and a folder that already exists is no error. Failure
    // is returned in the error code instead of thrown, so it ends as a one-line message.
    if (!shots.directory.empty()) {
        std::error_code failed;
        std::filesystem::create_directories(shots.directory, failed);
        if (failed) {
            std::fprintf(stderr, "kovra: %s: %s\n", shots.directory.c_str(),
                         failed.message().c_str());
            return kExitUsage;
        }
    }
    // The screenshot settings travel neither in StartOptions nor in RunOptions, so they must be in
    // place before the run is started below.
    set_screenshot_options(shots);
    StartOptions start;
    start.random_seed = seed;
    start.warn = warn;
    // StartOptions holds only a span over these bytes, so the string must not end before the run
    // does.
    static std::string built;  // a source's image, alive for the whole run
    // The length test keeps a file named just ".kvs" from counting as a source. The extension is
    // compared exactly as written, in lower case.
    const bool is_source = i < args.size() && args[i].size() > 4 &&
                           args[i].compare(args[i].size() - 4, 4, ".kvs") == 0;
    if (is_source) {
        std::optional<BuiltSource> source = build_source_file(args[i]);
        // The errors have already been listed by build_source_file, so only the status is left to
        // give.
        if (!source) return 1;
        // Moved into its final place before the span is made: a string's buffer can change its
        // address in a move, and a span taken earlier would point at the old one.
        built = std::move(source->image);
        start.source_file = args[i];
        start.source_places = std::move(source->places);
        start.image_bytes = {reinterpret_cast<const uint8_t*>(built.data()), built.size()};
        start.program_path = full_path(args[i]);
        start.command_name = args[i];
        // Starts one past the source: `kovra run a.kvs x y` hands the program x and y.
        start.arguments.assign(args.begin() + static_cast<long>(i) + 1, args.end());
    } else if (i < args.size()) {
        tell_newer_source(args[i]);
        // Finding the places builds the whole source once more, and start_runtime uses them only
        // with --warn, so a normal run is spared the work. No places found means no source name
        // either, and the notices then go without positions.
        if (warn) {
            start.source_places = places_of_source_beside(args[i]);
            if (!start.source_places.empty()) start.source_file = source_beside(args[i]);
        }
        // Only the path used for opening is made absolute. The command name stays as typed, since
        // it becomes the first part of the command line that the program sees.
        start.image_path = sandboxed ? absolute(args[i]) : args[i];
        start.program_path = full_path(args[i]);
        start.command_name = args[i];
        start.arguments.assign(args.begin() + static_cast<long>(i) + 1, args.end());
    } else {
        start.image_bytes = sample;
        start.program_path = own_executable();
        // Without IMAGE there is no typed name for the program, so the executable's path serves as
        // both, and the arguments stay empty.
        start.command_name = start.program_path;
    }
    run_program_image(start, options);
}

// IMAGE and -o may come in either order. Unlike command_run it accepts nothing after the image
// except options, because a packed program gets its arguments only when it is started.
int command_pack(const std::vector<std::string>& args) {
    std::string image, output;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-h" || args[i] == "--help") {
            std::fputs(
                "usage: kovra pack IMAGE -o FILE\n\nWrites FILE, a copy of kovra that runs IMAGE "
                "when started and hands it its whole command line.\n"
                "FILE carries the runtime's modules that the program can use, and kovra pack\n"
                "says which: the window's always, the text renderer for textout, the JPEG\n"
                "reader for file_picture and file_sprite, the sound codecs for file_sound and\n"
                "for compressed sounds in the image, the synthesiser for music_play and\n"
                "music_loop.\n",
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
    // There is no default output name here, unlike for a build, so both must be given.
    if (image.empty() || output.empty())
        return usage_error("IMAGE and -o FILE are needed", "kovra pack --help");
    Result<std::vector<ChosenModule>> packed = pack_executable(image, output);
    if (!packed) {
        std::fprintf(stderr, "kovra pack: %s\n", packed.error().c_str());
        return 1;
    }
    // What the program carries, and why: one line.
    std::string modules;
    // The separator goes before each module but the first, so two modules read "a (reason), b
    // (reason)".
    for (const ChosenModule& m : *packed)
        modules += (modules.empty() ? "" : ", ") + m.name + " (" + m.why + ")";
    std::printf("kovra pack: %s carries the modules %s\n", output.c_str(), modules.c_str());
    return 0;
}

}  // namespace

// Returns the exit status for the commands that only print or write files; a run ends the process
// from within. The sample is the image that `kovra run` uses when none is named.
int kovra_main(int argc, char** argv, std::span<const uint8_t> sample) {
    // A standalone executable runs its own image and has no options: the
    // whole command line belongs to the program.
    if (const PatchRecord record = own_patch_record(); record.size != 0) {
        // A record with size 0 means that nothing is packed in, and the normal commands below
        // apply.
        StartOptions start;
        start.program_path = own_executable();
        // Its modules are its own: a payload cut short or damaged ends the
        // run before anything, as a damaged image does.
        if (Result<void> whole = check_own_payload(uint64_t{record.offset} + record.size); !whole) {
            std::fprintf(stderr,
                         "kovra: %s: the packed program is damaged: %s; copy or pack it again\n",
                         start.program_path.c_str(), whole.error().c_str());
            // Ends with the status of a damaged image, the same one that start_runtime gives when
            // the image cannot be read.
            exit_process(kExitImageMissing);
        }
        // The executable is its own image file: start_runtime maps it and looks for the image
        // inside.
        start.image_path = start.program_path;
        // A process can be started with an empty argument vector. Then the path stands in for the
        // name, and the range of arguments below starts and ends at argv, which makes it empty.
        start.command_name = argc > 0 ? argv[0] : start.program_path;
        start.arguments.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
        // With default options the run opens a window where there is a display and is headless
        // elsewhere.
        run_program_image(start, RunOptions{});
    }
    // Leaves out the executable's name, so args[0] is the command. No command at all shows the
    // help and counts as success.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "-h" || args[0] == "--help" || args[0] == "help") {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (args[0] == "--version") {
        std::puts("kovra " KOVRA_VERSION);
        return 0;
    }
    // Copied before the erase, which moves the next argument into the first place. The commands
    // then see only their own arguments.
    const std::string command = args[0];
    args.erase(args.begin());
    if (command == "run") return command_run(args, sample);
    if (command == "pack") return command_pack(args);
    if (command == "build") return command_build(args);
    if (command == "dump") return command_dump(args);
    return usage_error("unknown command '" + command + "'", "kovra --help");
}

}  // namespace kv
