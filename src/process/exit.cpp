/*
 * Keeps a fixed stack of exit steps and an optional status override; exit_process consumes both,
 * and the two exits that report a message end there too.
 */
#include "process/exit.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/problem_report.h"
#include "process/code_page.h"
#include "process/language.h"

namespace kv {

namespace {
// Fixed storage: the exit path must work when memory is exhausted.
constexpr int kMaxExitSteps = 32;
ExitStep exit_steps[kMaxExitSteps];
int exit_step_count = 0;
// Negative means that no status has been forced.
int forced_status = -1;
}  // namespace

void force_exit_status(int code) {
    if (forced_status < 0) forced_status = code;
}

void on_exit(ExitStep step) {
    if (exit_step_count < kMaxExitSteps) exit_steps[exit_step_count++] = step;
}

void exit_process(int code) {
    if (forced_status >= 0 && code <= 250) code = forced_status;
    // The count drops before the step runs, so a step that itself calls exit_process continues
    // with the remaining steps instead of repeating itself.
    while (exit_step_count > 0)
        exit_steps[--exit_step_count]();
    // _exit does not flush stdio buffers, so buffered output would be lost without these calls.
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(code);
}

void exit_with_message(int code, std::string_view line) {
    report_problem(line);
    exit_process(code);
}

void exit_out_of_memory() {
    const LanguageRow& row = current_language_row();
    // Converted into fixed buffers: no allocation on this path.
    char caption[256], message[512];
    to_utf8(row.out_of_memory_caption, kCodePageTexts, caption, sizeof caption);
    to_utf8(row.out_of_memory_message, kCodePageTexts, message, sizeof message);
    char line[800];
    // At most 255 + 2 + 511 characters and the terminator, 769 bytes, so 800 suffice.
    std::snprintf(line, sizeof line, "%s: %s", caption, message);
    exit_with_message(kExitNoMemory, line);
}

}  // namespace kv
