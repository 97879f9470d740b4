/*
 * Carries out operations on whole files, directories and the current disk through the host's file
 * system. File names pass through host_name on the way in and text_of_host_name on the way out.
 * Operations that create, change or remove files, or read attributes and times, first call
 * close_files on the shared state. Most failures go through fail, which raises the error flag;
 * file_test, file_list and the disk queries report by their result alone.
 */
#include "library/file_operations.h"

#include <cctype>
#include <vector>

#include "library/date_time.h"
#include "library/file_names.h"

namespace kv {

namespace {

bool separator(char c) {
    return c == '\\' || c == '/';
}

bool is_directory(FileState& state, const std::string& name) {
    auto info = state.files().info(host_name(name));
    return info && (info->attributes & file_attribute::kDirectory);
}

bool exists(FileState& state, const std::string& name) {
    return state.files().info(host_name(name)).has_value();
}

// Returning false lets a caller fail in one statement; in file_time, which returns a double, it
// becomes 0.
bool fail(FileState& state) {
    state.raise_error();
    return false;
}

// Creates one directory, or finds it there already.
bool make_directory(FileState& state, const std::string& name) {
    // Creation also fails when the directory exists, hence the second test; a plain file of that
    // name still gives false.
    return state.files().create_directory(host_name(name)) || is_directory(state, name);
}

// The directory path, its missing parents first; no flag.
bool make_directory_path(FileState& state, std::string path) {
    if (make_directory(state, path)) return true;
    // Cut components off the end until a prefix can be made, then make the
    // cut ones again from the first.
    std::vector<std::string> cut;
    // With only the drive present, "C:\A\B\C" is cut to "C:\A\B", which fails, then to "C:\A",
    // which is made. The list then holds "C" and "B" and is walked backwards to make "C:\A\B" and
    // "C:\A\B\C".
    std::string prefix = path;
    bool made = false;
    for (;;) {
        size_t at = prefix.find_last_of("\\/");
        if (at == std::string::npos) break;
        cut.push_back(prefix.substr(at + 1));
        prefix.resize(at);
        // An empty prefix (a path from the root) or a bare drive such as "C:" cannot be created
        // and counts as present.
        if (prefix.empty() || (prefix.size() == 2 && prefix[1] == ':') ||
            make_directory(state, prefix)) {
            made = true;
            break;
        }
    }
    if (!made) return false;
    for (auto it = cut.rbegin(); it != cut.rend(); ++it) {
        // Doubled separators leave empty components, which would otherwise add another backslash.
        if (it->empty()) continue;
        prefix += "\\" + *it;
        if (!make_directory(state, prefix)) return false;
    }
    return true;
}

std::optional<FileInfo> info_for_attributes(FileState& state, const std::string& name) {
    if (name.empty()) return std::nullopt;
    return state.files().info(host_name(name));
}

}  // namespace

bool file_new(FileState& state, std::string_view operand) {
    std::string name = trim_blanks(operand);
    state.close_files();
    if (name.empty() || separator(name.back())) return fail(state);
    FileSystem& files = state.files();
    if (files.create_file(host_name(name))) return true;
    if (!exists(state, name)) {
        size_t at = name.find_last_of("\\/");
        // The outcome is ignored because the second create_file shows whether the parents are
        // there. A separator at position 0 means the root, which needs no making.
        if (at != std::string::npos && at > 0) make_directory_path(state, name.substr(0, at));
        if (files.create_file(host_name(name))) return true;
    }
    // An existing plain file that could not be created anew still counts as success; a directory
    // of that name does not.
    if (exists(state, name) && !is_directory(state, name)) return true;
    return fail(state);
}

bool file_dir_new(FileState& state, std::string_view operand) {
    state.close_files();
    std::string path = trim_blanks(operand);
    while (!path.empty() && separator(path.back()))
        path.pop_back();
    if (path.empty() || !make_directory_path(state, path)) return fail(state);
    return true;
}

bool file_delete(FileState& state, std::string_view operand) {
    state.close_files();
    std::string name(operand);
    if (name.empty()) return fail(state);
    FileSystem& files = state.files();
    // Directory removal is tried only when deleting the name as a file has failed.
    if (files.delete_file(host_name(name)) || files.remove_directory(host_name(name))) return true;
    return fail(state);
}

bool file_test(FileState& state, std::string_view operand) {
    std::string name = trim_blanks(operand);
    if (name.empty()) return false;
    // "C:" asks only whether the drive is present, "C:\" also whether its root can be read as a
    // directory; other names go to find.
    bool drive =
        std::isalpha(static_cast<unsigned char>(name[0])) && name.size() >= 2 && name[1] == ':';
    if (drive && name.size() == 2) return state.files().drive_present(name[0]);
    if (drive && name.size() == 3 && separator(name[2]))
        return state.files().drive_present(name[0]) && is_directory(state, name);
    return !state.files().find(host_name(name)).empty();
}

bool file_copy(FileState& state) {
    state.close_files();
    if (state.read_name().empty() || state.write_name().empty()) return fail(state);
    // The offsets go back to 0 once both names are known to be set, even if the copy then fails.
    state.set_read_offset(0);
    state.set_write_offset(0);
    if (!state.files().copy_file(host_name(state.read_name()), host_name(state.write_name())))
        return fail(state);
    return true;
}

bool file_move(FileState& state) {
    state.close_files();
    if (state.read_name().empty() || state.write_name().empty()) return fail(state);
    state.set_read_offset(0);
    state.set_write_offset(0);
    if (!state.files().move_file(host_name(state.read_name()), host_name(state.write_name())))
        return fail(state);
    return true;
}

bool file_has_attribute(FileState& state, uint32_t bit) {
    state.close_files();
    auto info = info_for_attributes(state, state.read_name());
    if (!info) return fail(state);
    return (info->attributes & bit) != 0;
}

void set_file_attribute(FileState& state, uint32_t bit, bool on) {
    state.close_files();
    auto info = info_for_attributes(state, state.write_name());
    if (!info) {
        fail(state);
        return;
    }
    uint32_t wanted = on ? (info->attributes | bit) : (info->attributes & ~bit);
    // Compared before the two bits below are removed, so a request that changes nothing makes no
    // call to the file system.
    if (wanted == info->attributes) return;
    // These two bits are not passed on: making a hidden directory read-only sends just hidden and
    // read-only.
    wanted &= ~(file_attribute::kDirectory | file_attribute::kCompressed);
    if (!state.files().set_attributes(host_name(state.write_name()), wanted)) fail(state);
}

double file_time(FileState& state, FileTimeKind kind) {
    state.close_files();
    if (state.read_name().empty()) return fail(state);
    std::vector<FoundFile> found = state.files().find(host_name(state.read_name()));
    if (found.empty()) return fail(state);
    // A reference into the result list, valid while found lives; the first match decides.
    const FileInfo& info = found.front().info;
    FileTime utc = kind == FileTimeKind::access ? info.access : info.write;
    if (kind == FileTimeKind::creation) {
        if (!info.creation) return fail(state);  // the file system keeps none
        utc = *info.creation;
    }
    FileTime local;
    if (!utc_to_local(utc, local)) return fail(state);
    return date_time_of(local);
}

void set_file_time(FileState& state, FileTimeKind kind, double value) {
    state.close_files();
    FileTime utc;
    // The order matters: utc holds a value only after local_to_utc succeeds. A value of 0 in a
    // zone ahead of UTC would fall before 1601 and raises the error.
    if (state.write_name().empty() || !local_to_utc(file_time_of(value), utc) ||
        !state.files().set_time(host_name(state.write_name()), kind, utc))
        fail(state);
}

std::string file_list(FileState& state, std::string_view operand) {
    std::string masks = trim_blanks(operand);
    if (masks.empty()) masks = "*.*";
    std::string out;
    size_t start = 0;
    // Masks are split at semicolons, so "*.TXT; *.DOC" gives two listings in a row. Nothing
    // removes duplicates: a file that matches two masks appears twice.
    while (start <= masks.size()) {
        size_t end = masks.find(';', start);
        if (end == std::string::npos) end = masks.size();
        std::string mask = trim_blanks(std::string_view(masks).substr(start, end - start));
        if (!mask.empty()) {
            for (const FoundFile& f : state.files().find(host_name(mask)))
                out += text_of_host_name(f.name) + "\r\n";
        }
        start = end + 1;
    }
    return out;
}

std::string file_dir_cur(FileState& state) {
    return text_of_host_name(state.files().current_directory());
}

void set_file_dir_cur(FileState& state, std::string_view name) {
    if (!state.files().set_current_directory(host_name(name))) state.raise_error();
}

std::string file_disk_label(FileState& state) {
    auto disk = state.files().current_disk();
    return disk ? text_of_host_name(disk->label) : std::string();
}

void set_file_disk_label(FileState& state, std::string_view label) {
    if (!state.files().set_current_disk_label(host_name(label))) state.raise_error();
}

double file_disk_size(FileState& state) {
    auto disk = state.files().current_disk();
    return disk ? static_cast<double>(disk->total_bytes) : 0;
}

double file_disk_free(FileState& state) {
    auto disk = state.files().current_disk();
    return disk ? static_cast<double>(disk->free_bytes) : 0;
}

double file_disk_serial(FileState& state) {
    auto disk = state.files().current_disk();
    return disk ? static_cast<double>(disk->serial) : 0;
}

double file_disk_type(FileState& state) {
    auto disk = state.files().current_disk();
    // Without a disk the answer is the no_root type, not a plain 0 as in the other queries.
    return static_cast<double>(disk ? static_cast<uint32_t>(disk->type)
                                    : static_cast<uint32_t>(DiskType::no_root));
}

}  // namespace kv
