#pragma once
// The file concern on Linux, shared by every backend. docs/files.md gives
// each mapping of a Windows notion onto Linux.
#include "platform/files.h"
#include "platform/windows_names.h"

namespace kv {

class LinuxFileSystem final : public FileSystem {
  public:
    explicit LinuxFileSystem(DriveMap drives = DriveMap());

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

  private:
    DriveMap drives_;
};

// The extended attribute that keeps the hidden, system and archive bits.
inline constexpr const char* kAttributeXattr = "user.kovra.attributes";

// Host time (seconds and nanoseconds since 1970) to a file time and back;
// times before 1601 become 0.
FileTime file_time_of_host(int64_t seconds, int64_t nanoseconds);
void host_time_of_file_time(FileTime time, int64_t& seconds, int64_t& nanoseconds);

}  // namespace kv
