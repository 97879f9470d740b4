#include "platform/linux_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace kv {

namespace {

constexpr int64_t kSeconds1601To1970 = 11644473600;
constexpr uint32_t kStoredBits =
    file_attribute::kHidden | file_attribute::kSystem | file_attribute::kArchive;

std::string working_directory() {
    std::string buffer(PATH_MAX, '\0');
    if (!getcwd(buffer.data(), buffer.size())) return "/";
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

bool read_only_mode(mode_t mode) {
    return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

std::string last_component(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool dot_name(const std::string& name) {
    return name.size() > 1 && name[0] == '.' && name != "..";
}

uint32_t stored_bits(const std::string& path) {
    char value[32];
    ssize_t n = getxattr(path.c_str(), kAttributeXattr, value, sizeof value - 1);
    if (n <= 0) return 0;
    value[n] = '\0';
    return static_cast<uint32_t>(std::strtoul(value, nullptr, 10)) & kStoredBits;
}

bool store_bits(const std::string& path, uint32_t bits) {
    if (bits == 0) {
        return removexattr(path.c_str(), kAttributeXattr) == 0 || errno == ENODATA;
    }
    std::string value = std::to_string(bits);
    return setxattr(path.c_str(), kAttributeXattr, value.data(), value.size(), 0) == 0;
}

FileInfo info_of(const std::string& path, const struct statx& sx) {
    FileInfo info;
    if (S_ISDIR(sx.stx_mode)) info.attributes |= file_attribute::kDirectory;
    if (read_only_mode(sx.stx_mode)) info.attributes |= file_attribute::kReadOnly;
    if (dot_name(last_component(path))) info.attributes |= file_attribute::kHidden;
    info.attributes |= stored_bits(path);
    if (sx.stx_attributes_mask & sx.stx_attributes & STATX_ATTR_COMPRESSED)
        info.attributes |= file_attribute::kCompressed;
    info.size = S_ISDIR(sx.stx_mode) ? 0 : sx.stx_size;
    if (sx.stx_mask & STATX_BTIME)
        info.creation = file_time_of_host(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
    info.access = file_time_of_host(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
    info.write = file_time_of_host(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    return info;
}

bool stat_of(const std::string& path, struct statx& sx) {
    unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
    if (statx(AT_FDCWD, path.c_str(), 0, mask, &sx) == 0) return true;
    // A link that leads nowhere is still an entry of its directory.
    return statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, mask, &sx) == 0;
}

bool copy_contents(int from, int to) {
    char buffer[65536];
    for (;;) {
        ssize_t n = read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(to, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            done += w;
        }
    }
}

// The file-system type and source device of the mount that holds `path`.
struct MountEntry {
    std::string type;
    std::string source;
};

MountEntry mount_of(const std::string& path) {
    MountEntry found;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return found;
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    std::string wanted = std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
    size_t best = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point, word;
        fields >> id >> parent >> device >> root >> point;
        if (device != wanted) continue;
        while (fields >> word && word != "-") {
        }
        MountEntry entry;
        fields >> entry.type >> entry.source;
        // The deepest mount point that holds the path is the one in force.
        if (path.compare(0, point.size(), point) == 0 && point.size() >= best) {
            best = point.size();
            found = entry;
        }
    }
    return found;
}

std::string unescape_label(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
            out += static_cast<char>(std::strtol(name.substr(i + 2, 2).c_str(), nullptr, 16));
            i += 3;
        } else {
            out += name[i];
        }
    }
    return out;
}

std::string label_of_device(const std::string& device) {
    char target[PATH_MAX];
    if (device.empty() || !realpath(device.c_str(), target)) return {};
    DIR* d = opendir("/dev/disk/by-label");
    if (!d) return {};
    std::string label;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        char resolved[PATH_MAX];
        std::string link = std::string("/dev/disk/by-label/") + e->d_name;
        if (realpath(link.c_str(), resolved) && std::strcmp(resolved, target) == 0) {
            label = unescape_label(e->d_name);
            break;
        }
    }
    closedir(d);
    return label;
}

bool removable_device(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    char base[PATH_MAX];
    std::string link = "/sys/dev/block/" + std::to_string(major(st.st_dev)) + ":" +
                       std::to_string(minor(st.st_dev));
    if (!realpath(link.c_str(), base)) return false;
    // A partition's own folder has no "removable"; its disk's folder does.
    for (std::string dir : {std::string(base), std::string(base) + "/.."}) {
        std::ifstream in(dir + "/removable");
        int flag = 0;
        if (in >> flag) return flag == 1;
    }
    return false;
}

DiskType type_of(const std::string& fs_type, long magic) {
    static const char* const remote[] = {"nfs",        "nfs4",        "cifs",      "smb3",
                                         "smbfs",      "ncpfs",       "9p",        "ceph",
                                         "afs",        "coda",        "glusterfs", "davfs",
                                         "fuse.sshfs", "fuse.rclone", "fuse.s3fs", "fuse.davfs2"};
    for (const char* name : remote)
        if (fs_type == name) return DiskType::remote;
    if (fs_type == "tmpfs" || fs_type == "ramfs") return DiskType::ram;
    if (fs_type == "iso9660" || fs_type == "udf") return DiskType::cd_rom;
    if (fs_type.empty()) {
        switch (static_cast<unsigned long>(magic)) {
            case 0x6969:
            case 0x517B:
            case 0xFF534D42:
            case 0xFE534D42:
            case 0x01021997:
                return DiskType::remote;
            case 0x01021994:
            case 0x858458f6:
                return DiskType::ram;
            case 0x9660:
            case 0x15013346:
                return DiskType::cd_rom;
            default:
                break;
        }
    }
    return DiskType::fixed;
}

}  // namespace

FileTime file_time_of_host(int64_t seconds, int64_t nanoseconds) {
    int64_t since_1601 = seconds + kSeconds1601To1970;
    if (since_1601 < 0) return 0;
    return static_cast<FileTime>(since_1601) * 10000000u + static_cast<FileTime>(nanoseconds / 100);
}

void host_time_of_file_time(FileTime time, int64_t& seconds, int64_t& nanoseconds) {
    seconds = static_cast<int64_t>(time / 10000000u) - kSeconds1601To1970;
    nanoseconds = static_cast<int64_t>(time % 10000000u) * 100;
}

LinuxFileSystem::LinuxFileSystem(DriveMap drives) : drives_(std::move(drives)) {}

std::string LinuxFileSystem::host_path(const std::string& name) {
    ResolvedName r = resolve_windows_name(name, drives_, working_directory());
    return r.ok ? r.path : std::string();
}

std::string LinuxFileSystem::full_path(const std::string& name) {
    std::string path = host_path(name);
    return path.empty() ? std::string() : windows_form(path, drives_);
}

FileHandle LinuxFileSystem::open_read(const std::string& name) {
    std::string path = host_path(name);
    if (path.empty()) return kNoFile;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return kNoFile;
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return kNoFile;
    }
    return fd;
}

FileHandle LinuxFileSystem::open_write(const std::string& name) {
    std::string path = host_path(name);
    if (path.empty()) return kNoFile;
    struct stat st;
    // The permission bits decide for every user: root, too, leaves such a file alone.
    if (stat(path.c_str(), &st) == 0 && read_only_mode(st.st_mode)) return kNoFile;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    return fd < 0 ? kNoFile : fd;
}

bool LinuxFileSystem::close(FileHandle file) {
    return file >= 0 && ::close(file) == 0;
}

int64_t LinuxFileSystem::read_at(FileHandle file, int64_t offset, void* buffer, size_t n) {
    size_t done = 0;
    while (done < n) {
        ssize_t got = pread(file, static_cast<char*>(buffer) + done, n - done,
                            static_cast<off_t>(offset + static_cast<int64_t>(done)));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return static_cast<int64_t>(done);
}

int64_t LinuxFileSystem::write_at(FileHandle file, int64_t offset, const void* bytes, size_t n) {
    size_t done = 0;
    while (done < n) {
        ssize_t put = pwrite(file, static_cast<const char*>(bytes) + done, n - done,
                             static_cast<off_t>(offset + static_cast<int64_t>(done)));
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return done ? static_cast<int64_t>(done) : -1;
        if (put == 0) break;
        done += static_cast<size_t>(put);
    }
    return static_cast<int64_t>(done);
}

int64_t LinuxFileSystem::size(FileHandle file) {
    struct stat st;
    return fstat(file, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

bool LinuxFileSystem::set_size(FileHandle file, int64_t size) {
    return size >= 0 && ftruncate(file, static_cast<off_t>(size)) == 0;
}

bool LinuxFileSystem::create_file(const std::string& name) {
    std::string path = host_path(name);
    if (path.empty()) return false;
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || read_only_mode(st.st_mode)))
        return false;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return fd >= 0 && ::close(fd) == 0;
}

bool LinuxFileSystem::create_directory(const std::string& name) {
    std::string path = host_path(name);
    return !path.empty() && mkdir(path.c_str(), 0777) == 0;
}

bool LinuxFileSystem::delete_file(const std::string& name) {
    std::string path = host_path(name);
    struct stat st;
    if (path.empty() || lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    if (!S_ISLNK(st.st_mode) && read_only_mode(st.st_mode)) return false;
    return unlink(path.c_str()) == 0;
}

bool LinuxFileSystem::remove_directory(const std::string& name) {
    std::string path = host_path(name);
    struct stat st;
    if (path.empty() || lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if (read_only_mode(st.st_mode)) return false;
    return rmdir(path.c_str()) == 0;
}

bool LinuxFileSystem::copy_file(const std::string& from, const std::string& to) {
    std::string source = host_path(from), target = host_path(to);
    if (source.empty() || target.empty()) return false;
    int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st;
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return false;
    }
    int out = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = copy_contents(in, out);
    // The copy keeps the last write time and the attributes, read-only included.
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    ok = ok && futimens(out, times) == 0;
    ok = ::close(out) == 0 && ok;
    ::close(in);
    if (!ok) {
        unlink(target.c_str());
        return false;
    }
    store_bits(target, stored_bits(source));
    chmod(target.c_str(), st.st_mode & 07777);
    return true;
}

bool LinuxFileSystem::move_file(const std::string& from, const std::string& to) {
    std::string source = host_path(from), target = host_path(to);
    if (source.empty() || target.empty()) return false;
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EINVAL || errno == ENOSYS) {
        // A file system without the no-replace rename: check, then rename.
        struct stat st;
        if (lstat(target.c_str(), &st) == 0) return false;
        return rename(source.c_str(), target.c_str()) == 0;
    }
    if (errno != EXDEV) return false;
    // Another file system: a file is copied and the original removed.
    struct stat st;
    if (lstat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (!copy_file(from, to)) return false;
    if (unlink(source.c_str()) != 0) {
        unlink(target.c_str());
        return false;
    }
    return true;
}

std::optional<FileInfo> LinuxFileSystem::info(const std::string& name) {
    std::string path = host_path(name);
    struct statx sx;
    if (path.empty() || !stat_of(path, sx)) return std::nullopt;
    return info_of(path, sx);
}

bool LinuxFileSystem::set_attributes(const std::string& name, uint32_t attributes) {
    std::string path = host_path(name);
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0) return false;
    bool hidden_by_name = dot_name(last_component(path));
    if (hidden_by_name && !(attributes & file_attribute::kHidden)) return false;
    uint32_t bits = attributes & kStoredBits;
    if (hidden_by_name) bits &= ~file_attribute::kHidden;
    bool want_read_only = attributes & file_attribute::kReadOnly;
    // The extended attribute first: a read-only file may refuse it to a user.
    if (bits != stored_bits(path) && !store_bits(path, bits)) return false;
    if (want_read_only != read_only_mode(st.st_mode)) {
        mode_t mode = st.st_mode & 07777;
        mode = want_read_only ? (mode & ~mode_t{S_IWUSR | S_IWGRP | S_IWOTH}) : (mode | S_IWUSR);
        if (chmod(path.c_str(), mode) != 0) return false;
    }
    return true;
}

bool LinuxFileSystem::set_time(const std::string& name, FileTimeKind kind, FileTime time) {
    FileHandle file = open_write(name);
    if (file == kNoFile) return false;
    bool ok = false;
    // Linux keeps a creation time but offers no way to set it.
    if (kind != FileTimeKind::creation) {
        int64_t seconds, nanoseconds;
        host_time_of_file_time(time, seconds, nanoseconds);
        struct timespec times[2];
        times[0].tv_nsec = times[1].tv_nsec = UTIME_OMIT;
        struct timespec& which = kind == FileTimeKind::access ? times[0] : times[1];
        which.tv_sec = static_cast<time_t>(seconds);
        which.tv_nsec = static_cast<long>(nanoseconds);
        ok = futimens(file, times) == 0;
    }
    return ::close(file) == 0 && ok;
}

std::vector<FoundFile> LinuxFileSystem::find(const std::string& mask) {
    std::vector<FoundFile> found;
    size_t cut = mask.find_last_of("\\/");
    std::string dir_part = cut == std::string::npos ? std::string() : mask.substr(0, cut + 1);
    std::string pattern = cut == std::string::npos ? mask : mask.substr(cut + 1);
    if (cut == std::string::npos && mask.size() >= 2 && mask[1] == ':') {
        dir_part = mask.substr(0, 2);
        pattern = mask.substr(2);
    }
    if (pattern.empty()) return found;
    if (!has_wildcards(pattern)) {
        std::string path = host_path(mask);
        struct statx sx;
        if (!path.empty() && pattern != "." && pattern != ".." && stat_of(path, sx))
            found.push_back({last_component(path), info_of(path, sx)});
        return found;
    }
    std::string dir = host_path(dir_part.empty() ? std::string(".") : dir_part);
    if (dir.empty()) return found;
    DIR* d = opendir(dir.c_str());
    if (!d) return found;
    std::vector<std::string> names;
    while (dirent* e = readdir(d))
        if (matches_mask(e->d_name, pattern)) names.push_back(e->d_name);
    closedir(d);
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return name_order(a, b); });
    for (std::string& name : names) {
        std::string path = (dir == "/" ? std::string() : dir) + "/" + name;
        struct statx sx;
        if (stat_of(path, sx)) found.push_back({std::move(name), info_of(path, sx)});
    }
    return found;
}

std::string LinuxFileSystem::current_directory() {
    return windows_form(working_directory(), drives_);
}

bool LinuxFileSystem::set_current_directory(const std::string& name) {
    std::string path = host_path(name);
    return !path.empty() && chdir(path.c_str()) == 0;
}

bool LinuxFileSystem::drive_present(char letter) {
    std::string root;
    if (!drives_.root(letter, root)) return false;
    struct stat st;
    return stat(root.empty() ? "/" : root.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<DiskInfo> LinuxFileSystem::current_disk() {
    // The file system that holds the current directory: with C: at "/", a
    // program in /home or /tmp asks about the disk its files are on.
    std::string root = working_directory();
    struct statfs fs;
    if (statfs(root.c_str(), &fs) != 0) return std::nullopt;
    DiskInfo disk;
    uint64_t unit =
        fs.f_frsize ? static_cast<uint64_t>(fs.f_frsize) : static_cast<uint64_t>(fs.f_bsize);
    disk.total_bytes = static_cast<uint64_t>(fs.f_blocks) * unit;
    disk.free_bytes = static_cast<uint64_t>(fs.f_bfree) * unit;
    uint32_t id[2];
    static_assert(sizeof fs.f_fsid == sizeof id);
    std::memcpy(id, &fs.f_fsid, sizeof id);
    disk.serial = id[0] ^ id[1];
    MountEntry mount = mount_of(root);
    disk.label = label_of_device(mount.source);
    disk.type = type_of(mount.type, static_cast<long>(fs.f_type));
    if (disk.type == DiskType::fixed && removable_device(root)) disk.type = DiskType::removable;
    return disk;
}

bool LinuxFileSystem::set_current_disk_label(const std::string&) {
    // Each Linux file system has its own offline tool for its label; a
    // running program cannot rename a mounted volume.
    return false;
}

}  // namespace kv
