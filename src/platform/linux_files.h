#pragma once
// The file concern on Linux, shared by every backend. docs/files.md gives
// each mapping of a Windows notion onto Linux.
//
// Only regular files are opened as files, and an open never waits (a FIFO or
// a device under a file's name is refused). NUL is the null device and CON
// the console (standard input and output); the other device names and names
// with characters Windows forbids fail.
//
// Confined to a directory (a sandbox), every drive lies inside it: C: is the
// directory, another letter L: its subdirectory "L" when there is one. Every
// name is resolved beneath the directory, symbolic links included (openat2
// with RESOLVE_BENEATH; where the kernel lacks it, a walk component by
// component that follows no link), so no name reaches a file outside it.
#include <map>
#include <memory>

#include "platform/files.h"
#include "platform/result.h"
#include "platform/windows_names.h"

struct statx;

namespace kv {

class LinuxFileSystem final : public FileSystem {
  public:
    explicit LinuxFileSystem(DriveMap drives = DriveMap());
    ~LinuxFileSystem() override;
    LinuxFileSystem(const LinuxFileSystem&) = delete;
    LinuxFileSystem& operator=(const LinuxFileSystem&) = delete;

    // Confines every name to `directory`, which becomes the current
    // directory; fails when it is not a directory.
    // `kernel_resolves` false walks names component by component, following
    // no link, as on kernels without openat2.
    Result<void> confine_to(const std::string& directory, bool kernel_resolves = true);
    bool confined() const { return root_fd_ >= 0; }

    FileHandle open_read(const std::string& name) override;
    FileHandle open_write(const std::string& name) override;
    bool close(FileHandle file) override;
    int64_t read_at(FileHandle file, int64_t offset, void* buffer, size_t n) override;
    int64_t write_at(FileHandle file, int64_t offset, const void* bytes, size_t n) override;
    int64_t size(FileHandle file) override;
    bool set_size(FileHandle file, int64_t size) override;

    bool create_file(const std::string& name) override;
    bool create_directory(const std::string& name) override;
    bool delete_file(const std::string& name) override;
    bool remove_directory(const std::string& name) override;
    bool copy_file(const std::string& from, const std::string& to) override;
    bool move_file(const std::string& from, const std::string& to) override;

    std::optional<FileInfo> info(const std::string& name) override;
    bool set_attributes(const std::string& name, uint32_t attributes) override;
    bool set_time(const std::string& name, FileTimeKind kind, FileTime time) override;
    std::vector<FoundFile> find(const std::string& mask) override;

    std::string current_directory() override;
    bool set_current_directory(const std::string& name) override;
    bool drive_present(char letter) override;
    std::optional<DiskInfo> current_disk() override;
    bool set_current_disk_label(const std::string& label) override;

    std::string full_path(const std::string& name) override;
    std::string host_path(const std::string& name) override;
    std::string windows_name(const std::string& host_path) override;

  private:
    // Console handles read and write as streams: offsets do not apply, and
    // what was read is kept so that a read window can be filled again.
    struct Stream {
        std::string read;  // every byte read so far
        bool ended = false;
    };

    std::string resolve(const std::string& name);
    int open_path(const std::string& path, int flags, mode_t mode = 0);
    // The directory that holds `path`, opened (or AT_FDCWD outside a
    // sandbox), and the last component; -2 on failure.
    int open_parent(const std::string& path, std::string& last);
    bool stat_path(const std::string& path, struct statx& sx, uint32_t& bits);
    FileHandle open_device(NameKind kind, bool writing);

    DriveMap drives_;
    std::string root_;  // the sandbox, a real path; empty: none
    int root_fd_ = -1;
    bool beneath_ = true;  // the kernel resolves beneath a directory (openat2)
    std::map<FileHandle, Stream> streams_;
};

// The extended attribute that keeps the hidden, system and archive bits.
inline constexpr const char* kAttributeXattr = "user.kovra.attributes";

// Host time (seconds and nanoseconds since 1970) to a file time and back;
// times before 1601 become 0.
FileTime file_time_of_host(int64_t seconds, int64_t nanoseconds);
void host_time_of_file_time(FileTime time, int64_t& seconds, int64_t& nanoseconds);

}  // namespace kv
