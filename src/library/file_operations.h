#pragma once
// Operations on whole files, directories and disks. Each works with the file
// state: the read file's name for questions, the write file's name for
// changes (attributes, times), and its error flag for every failure. Names
// and texts are byte strings in the current code page.
#include <cstdint>
#include <string>
#include <string_view>

#include "library/file_state.h"
#include "platform/files.h"

namespace kv {

// An empty file (an existing one is emptied); missing directories on the way
// are created. An existing file that cannot be emptied counts as success.
bool file_new(FileState& state, std::string_view name);
// A directory with all missing parents; an existing directory counts as created.
bool file_dir_new(FileState& state, std::string_view name);
// A file, or else an empty directory.
bool file_delete(FileState& state, std::string_view name);
// "C:": the drive exists; "C:\": it has a medium; else the name or mask
// matches a file or directory. Never raises the flag.
bool file_test(FileState& state, std::string_view name);
// From the read file to the write file, which must not exist; both offsets go back to 0.
bool file_copy(FileState& state);
bool file_move(FileState& state);

// One attribute bit (file_attribute::...) of the read file.
bool file_has_attribute(FileState& state, uint32_t bit);
// Sets or clears one attribute bit of the write file.
void set_file_attribute(FileState& state, uint32_t bit, bool on);

// A time of the read file as a local date-time number; 0 and the flag on failure.
double file_time(FileState& state, FileTimeKind kind);
// Sets a time of the write file (created when missing) from a local date-time number.
void set_file_time(FileState& state, FileTimeKind kind, double value);

// The names matching the masks (separated by ';'; all names when none),
// each line ended by CR LF, mask after mask.
std::string file_list(FileState& state, std::string_view masks);

std::string file_dir_cur(FileState& state);
void set_file_dir_cur(FileState& state, std::string_view name);

// The current disk: the one that holds the current directory.
std::string file_disk_label(FileState& state);
void set_file_disk_label(FileState& state, std::string_view label);
double file_disk_size(FileState& state);
double file_disk_free(FileState& state);
double file_disk_serial(FileState& state);
double file_disk_type(FileState& state);

}  // namespace kv
