#include "runtime/startup.h"

#include "core/exec.h"
#include "core/notices.h"
#include "image/image_file.h"
#include "image/program_image.h"
#include "interp/interpreter_stack.h"
#include "interp/subsystem_table.h"
#include "platform/quit_signals.h"
#include "process/code_page.h"
#include "process/exit.h"
#include "process/language.h"
#include "process/memory.h"
#include "process/process_state.h"
#include "runtime/subsystem_steps.h"

namespace kv {

namespace {

// The image's file stays mapped, read-only, until the process ends.
MappedFile image_file;

[[noreturn]] void image_failure(const std::string& where, const std::string& why) {
    exit_with_message(kExitImageMissing, "kovra: " + where + ": " + why);
}

std::span<const uint8_t> find_image(const StartOptions& options) {
    if (options.image_path.empty()) return options.image_bytes;
    Result<LocatedImage> found = map_image_file(image_file, options.image_path);
    if (!found) image_failure(options.image_path, found.error());
    return found->block;
}

void run_with_subsystems() {
    // The run-time tables of the subsystems, the display, figure 0, the main timer.
    start_subsystems(subsystem_table());
    // From here the message loop turns SIGINT, SIGTERM and SIGHUP into the
    // end of the program, so shutdown runs and pending writes reach their files.
    install_quit_signals();
    // On a stack of its own, sized for the deepest program the limits allow.
    run_on_interpreter_stack(run_program);
    // Shutdown, in the table's order.
    stop_subsystems(subsystem_table());
}

}  // namespace

std::string make_command_line(const std::string& program, const std::vector<std::string>& args) {
    auto quoted = [](const std::string& part) {
        if (!part.empty() && part.find_first_of(" \t\"") == std::string::npos) return part;
        std::string out = "\"";
        for (char c : part) {
            if (c == '"') out += '"';  // a quote inside is doubled, as command_par reads it
            out += c;
        }
        return out + "\"";
    };
    std::string line = quoted(program);
    for (const auto& arg : args)
        line += " " + quoted(arg);
    return line;
}

void start_runtime(const StartOptions& options, Host& host) {
    // A closed output or a file-size limit fails the write instead of ending the process.
    install_failed_write_signals();
    set_host(&host);
    enable_notices(options.warn);
    if (options.warn) set_notice_source(options.source_file, options.source_places);
    process().timer_period_ms = options.timer_period_ms;
    Environment& env = host.environment;
    ProcessState& state = process();

    // The system's code page and charset; the language of the program's texts.
    state.system_code_page = code_page_of_language(env.user_default_language());
    apply_system_code_page(state.system_code_page);
    set_current_language(choose_language(env.language_setting(), env.user_default_language()));

    if (!memory::start()) exit_process(kExitNoMemory);

    state.random_seed =
        options.random_seed ? *options.random_seed : random_seed_from(host.clock.local_time());
    set_up_floating_point();

    // The shared empty records of every type are static, built on first use,
    // and the value tables start empty: no step makes them here.
    state.program_path = from_utf8(options.program_path, current_language().code_page);
    steps::build_colour_tables();
    steps::build_factorial_table();
    steps::build_shadow_table();
    state.command_line = from_utf8(make_command_line(options.command_name, options.arguments),
                                   current_language().code_page);

    std::span<const uint8_t> block = find_image(options);
    const std::string where = options.image_path.empty() ? "program image" : options.image_path;
    Result<ProgramImage> read = ProgramImage::read(block);
    if (!read) image_failure(where, read.error());
    running_image() = std::move(*read);

    if (!steps::load_program()) image_failure(where, "the program cannot be loaded");
    steps::compile_program();
    if (Result<void> window = steps::create_main_window(); !window)
        exit_with_message(kExitNoWindow, "kovra: " + window.error());

    if (current_language().id != kEnglishId) activate_keyboard_layout(env, current_language().id);

    run_with_subsystems();
    exit_process(state.return_code);
}

}  // namespace kv
