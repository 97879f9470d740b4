#pragma once
// The function library as the subsystem table (core/subsystem.h) names it:
// the compile forms of texts, numbers, logic, files, date, time and system,
// and the files' tick and shutdown.
namespace kv {

void register_text_elements();
void register_number_elements();
void register_logic_elements();
void register_system_elements();   // command line and return code
void register_file_elements();     // files and directories
void register_service_elements();  // date, time, programs, language, code page

// The files' tick step: idle files are closed, and their pending bytes
// written, after 10 ticks.
void count_down_file_idle();
// Shutdown: pending writes reach their files, and the files are closed.
void close_files();

}  // namespace kv
