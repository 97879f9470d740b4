#pragma once
// The host's file concern: Windows-style names (drive letters, '\' or '/'
// separators, letter case that need not match) on the host's file system.
// Names here are UTF-8, the host's encoding; the library converts the
// program's texts from and to the current code page before and after.
// No call raises anything: failures are false, kNoFile, empty or nullopt.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv {

// Attribute bits as programs see them.
namespace file_attribute {
constexpr uint32_t kReadOnly = 1;
constexpr uint32_t kHidden = 2;
constexpr uint32_t kSystem = 4;
constexpr uint32_t kDirectory = 16;
constexpr uint32_t kArchive = 32;
constexpr uint32_t kTemporary = 256;
constexpr uint32_t kCompressed = 2048;
constexpr uint32_t kOffline = 4096;
}  // namespace file_attribute

// A file time: 100-ns intervals since 1 January 1601, UTC.
using FileTime = uint64_t;

enum class FileTimeKind { creation, access, write };

struct FileInfo {
    uint32_t attributes = 0;
    uint64_t size = 0;
    std::optional<FileTime> creation;  // absent where the file system records none
    FileTime access = 0;
    FileTime write = 0;
};

struct FoundFile {
    std::string name;  // the name alone, as it is on disk
    FileInfo info;
};

// The drive types programs know.
enum class DiskType : uint32_t {
    unknown = 0,
    no_root = 1,
    removable = 2,
    fixed = 3,
    remote = 4,
    cd_rom = 5,
    ram = 6,
};

struct DiskInfo {
    uint64_t total_bytes = 0;
    uint64_t free_bytes = 0;
    uint32_t serial = 0;
    std::string label;
    DiskType type = DiskType::unknown;
};

using FileHandle = int;
constexpr FileHandle kNoFile = -1;

class FileSystem {
  public:
    virtual ~FileSystem() = default;

    // An existing file (not a directory), for reading.
    virtual FileHandle open_read(const std::string& name) = 0;
    // For writing: created when missing, never truncated; a read-only file is
    // refused, whoever the runtime runs as.
    virtual FileHandle open_write(const std::string& name) = 0;
    virtual bool close(FileHandle file) = 0;
    // Bytes transferred (a read stops early at the end), or -1.
    virtual int64_t read_at(FileHandle file, int64_t offset, void* buffer, size_t n) = 0;
    virtual int64_t write_at(FileHandle file, int64_t offset, const void* bytes, size_t n) = 0;
    virtual int64_t size(FileHandle file) = 0;  // -1 on failure
    virtual bool set_size(FileHandle file, int64_t size) = 0;

    // Creates the file, or empties an existing one that is not read-only.
    virtual bool create_file(const std::string& name) = 0;
    // One directory whose parent exists; false when it exists already.
    virtual bool create_directory(const std::string& name) = 0;
    // A file that is not read-only (never a directory).
    virtual bool delete_file(const std::string& name) = 0;
    // An empty directory that is not read-only.
    virtual bool remove_directory(const std::string& name) = 0;
    // Fails when `to` exists.
    virtual bool copy_file(const std::string& from, const std::string& to) = 0;
    virtual bool move_file(const std::string& from, const std::string& to) = 0;

    virtual std::optional<FileInfo> info(const std::string& name) = 0;
    // Read-only, hidden, system and archive; the directory and compressed bits
    // are ignored. False when a requested bit cannot be kept on this system.
    virtual bool set_attributes(const std::string& name, uint32_t attributes) = 0;
    // Creates the file when missing (as open_write does), then sets one time.
    virtual bool set_time(const std::string& name, FileTimeKind kind, FileTime time) = 0;
    // Files and directories matching the last component of `mask` ('*' and
    // '?', letter case ignored), "." and ".." included, in name order.
    virtual std::vector<FoundFile> find(const std::string& mask) = 0;

    // The current directory as a drive path ("C:\games").
    virtual std::string current_directory() = 0;
    virtual bool set_current_directory(const std::string& name) = 0;
    // Letter case ignored.
    virtual bool drive_present(char letter) = 0;
    // The disk (mounted file system) that holds the current directory.
    virtual std::optional<DiskInfo> current_disk() = 0;
    virtual bool set_current_disk_label(const std::string& label) = 0;

    // The absolute drive path of `name` with the letter case found on disk.
    virtual std::string full_path(const std::string& name) = 0;
    // The host's own path for `name`, for the parts of the runtime that hand
    // names on (programs started, players); empty when the drive is missing.
    virtual std::string host_path(const std::string& name) = 0;
    // The drive path a program uses for the host's absolute path (a file
    // chosen in a dialog); empty when no drive holds it (in a sandbox: when
    // it lies outside the box).
    virtual std::string windows_name(const std::string& host_path) = 0;
};

}  // namespace kv
