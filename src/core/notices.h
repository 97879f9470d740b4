#pragma once
// Run-time notices: what the language does silently (a call beyond the depth
// budget is skipped, an item that cannot compile is left out, `wait` in
// console mode waits without a window…), told on stderr when the user asks
// for it (`kovra run --warn`). The first notice of each kind is told as it
// arrives; the repeats of a kind are counted and told as one line when the
// run ends. The program's behaviour never changes. Off, a notice costs one
// test of a flag, and every place that gives one is already off the fast path.
//
// A program built from a source points its notices at the source: the
// builder's line table gives each PROGRAM item its line and column, and the
// table is kept beside the image (never in it), so a notice reads
// "FILE:LINE:COLUMN: warning: ...".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

enum class Notice : uint8_t {
    item_left_out,    // the compiler left an item out of the program
    call_depth,       // a call beyond the call-depth budget was skipped
    wait_in_console,  // a wait in console mode
    count,
};

void enable_notices(bool on);
bool notices_enabled();

// A place in the source; line 0: none.
struct SourcePlace {
    int32_t line = 0;
    int32_t column = 0;
};
// The source the program was built from and the place of each PROGRAM item
// in it, by item index (empty: notices name no place).
void set_notice_source(std::string file, std::vector<SourcePlace> places);

// The compiler notes from which PROGRAM item the code at an execution index
// comes (only while notices are on), so that run-time notices find their place.
void note_code_origin(int32_t exec_index, int32_t program_item);
// The execution item at `exec_index` was removed and the items behind it moved
// down by one.
void remove_code_origin(int32_t exec_index);

// Tells `text` on stderr as one line, the first time this kind arrives; a
// repeat is counted. The forms with a PROGRAM item or an execution index
// name the item's place in the source when there is a line table.
void notice(Notice kind, std::string_view text);
void notice_at_item(Notice kind, int32_t program_item, std::string_view text);
void notice_at_code(Notice kind, int32_t exec_index, std::string_view text);

// One line per kind whose notices repeated: how many more there were.
// Run when the process ends (registered by enable_notices).
void tell_repeated_notices();

}  // namespace kv
