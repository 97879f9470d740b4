/*
 * Prints the first notice of a kind as a warning and only counts the later ones, whose totals an
 * exit handler prints. An execution index reaches its place through two tables: code_origins gives
 * the PROGRAM item, places its line and column. The state is shared by the whole process, and
 * enable_notices(true) has to come before compiling, since origins are not recorded while off and
 * each call clears them.
 */
#include "core/notices.h"

#include <array>
#include <string>

#include "platform/problem_report.h"
#include "process/exit.h"

namespace kv {

namespace {

constexpr int kKinds = static_cast<int>(Notice::count);

bool enabled = false;
std::array<int64_t, kKinds> arrived{};
std::string source_file;
std::vector<SourcePlace> places;
std::vector<int32_t> code_origins;  // execution index -> PROGRAM item, -1: none

// What the repeats of each kind are, as the count line names one and more.
struct Repeats {
    std::string_view one, more;
};
constexpr std::array<Repeats, kKinds> kRepeats = {{
    {"item left out of the program", "items left out of the program"},
    {"call skipped beyond the call depth", "calls skipped beyond the call depth"},
    {"wait in console mode", "waits in console mode"},
}};

std::string place_of(int32_t program_item) {
    if (program_item < 0 || static_cast<size_t>(program_item) >= places.size() ||
        places[static_cast<size_t>(program_item)].line == 0)
        return {};
    const SourcePlace& p = places[static_cast<size_t>(program_item)];
    return source_file + ":" + std::to_string(p.line) + ":" + std::to_string(p.column) + ": ";
}

void tell(Notice kind, const std::string& place, std::string_view text) {
    if (!enabled) return;
    // The count before this arrival decides: 0 prints, more is only counted. Three arrivals leave
    // 3, and the closing line reports 2 more.
    if (arrived[static_cast<int>(kind)]++ > 0) return;
    report_problem("kovra: " + place + "warning: " + std::string(text));
}

}  // namespace

void enable_notices(bool on) {
    static bool registered = false;
    // Registered once however often notices are switched; if they are off at exit, the handler
    // prints nothing.
    if (on && !registered) {
        on_exit(tell_repeated_notices);
        registered = true;
    }
    enabled = on;
    arrived = {};
    code_origins.clear();
}

bool notices_enabled() {
    return enabled;
}

void set_notice_source(std::string file, std::vector<SourcePlace> item_places) {
    source_file = std::move(file);
    places = std::move(item_places);
}

void note_code_origin(int32_t exec_index, int32_t program_item) {
    if (!enabled || exec_index < 0) return;
    // Indexes skipped by the growth hold -1: noting index 5 in an empty table leaves 0 to 4
    // without an origin.
    if (static_cast<size_t>(exec_index) >= code_origins.size())
        code_origins.resize(static_cast<size_t>(exec_index) + 1, -1);
    // The item compiled last at an index is the one whose code stays there
    // (an operand that failed was dropped, and what holds an operand begins
    // at the same index only when it has no code of its own before it).
    code_origins[static_cast<size_t>(exec_index)] = program_item;
}

// Erasing shifts the later origins down with their code; while notices are off the table is empty
// and nothing happens.
void remove_code_origin(int32_t exec_index) {
    if (exec_index >= 0 && static_cast<size_t>(exec_index) < code_origins.size())
        code_origins.erase(code_origins.begin() + exec_index);
}

void notice(Notice kind, std::string_view text) {
    tell(kind, {}, text);
}

void notice_at_item(Notice kind, int32_t program_item, std::string_view text) {
    if (!enabled) return;
    tell(kind, place_of(program_item), text);
}

void notice_at_code(Notice kind, int32_t exec_index, std::string_view text) {
    if (!enabled) return;
    const int32_t item = exec_index >= 0 && static_cast<size_t>(exec_index) < code_origins.size()
                             ? code_origins[static_cast<size_t>(exec_index)]
                             : -1;
    tell(kind, place_of(item), text);
}

void tell_repeated_notices() {
    if (!enabled) return;
    for (int k = 0; k < kKinds; ++k) {
        // -1 for a kind that never arrived, 0 for one told once: neither gets a line.
        const int64_t more = arrived[k] - 1;
        const Repeats& r = kRepeats[static_cast<size_t>(k)];
        if (more > 0)
            report_problem("kovra: warning: " + std::to_string(more) + " more " +
                           std::string(more == 1 ? r.one : r.more) +
                           " after the first (each kind is told once, then counted)");
    }
}

}  // namespace kv
