#pragma once
// Registers the compile forms of the library's elements: texts, numbers,
// logic, files, date, time and system.
namespace kv {

void register_library_elements();

void register_text_elements();
void register_number_elements();
void register_logic_elements();
// The identity comparisons of media values (they use the media records).
void register_system_elements();   // command line and return code
void register_file_elements();     // files and directories
void register_service_elements();  // date, time, programs, language, code page

}  // namespace kv
