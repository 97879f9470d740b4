#pragma once
// The one way the runtime's code tells the user of a failure it cannot
// return to the command line: a module that cannot be loaded while the run
// goes on, a screenshot that cannot be written, the reason a run must end.
// The code hands over one line and this one place writes it to the standard
// error stream, so no library writes to a stream of its own. Writing a line
// allocates nothing: the memory-exhausted path uses it too.
#include <string_view>

namespace kv {

// One complete line, without its newline ("kovra: ...").
void report_problem(std::string_view line);

}  // namespace kv
