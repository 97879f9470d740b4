/*
 * Carries out Windows-style file operations with Linux system calls. A name given by the program
 * goes through host_path and resolve to a Linux path, and an empty path means the name cannot be
 * used. Paths are then opened through open_path, or through open_parent when the entry itself is
 * to be made, removed or renamed. After confine_to has succeeded, both work relative to the
 * descriptor root_fd_ and not from the system's root, so it has to run before any name is resolved
 * that should be confined. Attributes Linux has no place for live in an extended attribute, and
 * console handles are tracked in streams_ because they have no file offsets.
 */
#include "platform/linux_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/openat2.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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
#include <vector>

#include "platform/quit_signals.h"

namespace kv {

namespace {

// Distance between the two epochs in seconds: file times count from 1601, Linux times from 1970.
constexpr int64_t kSeconds1601To1970 = 11644473600;
// The attributes kept as a number in the extended attribute. Read-only and directory are left out
// because info_of derives them from the file's mode, so they cannot drift apart from it.
constexpr uint32_t kStoredBits =
    file_attribute::kHidden | file_attribute::kSystem | file_attribute::kArchive;

// Falls back to "/" when getcwd fails, for example because the directory was removed, so callers
// always have an absolute path to start from. The resize cuts the zero fill behind the text;
// without it the string would keep PATH_MAX characters.
std::string working_directory() {
    std::string buffer(PATH_MAX, '\0');
    if (!getcwd(buffer.data(), buffer.size())) return "/";
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

// Read-only means that nobody has a write bit: 0444 is read-only, 0644 is not. It looks at the
// bits alone and not at who is asking.
bool read_only_mode(mode_t mode) {
    return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

std::string last_component(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A leading dot hides a file, as is the custom on Linux. "." fails the length test and ".." is
// excluded by name, so the two directory entries do not count as hidden.
bool dot_name(const std::string& name) {
    return name.size() > 1 && name[0] == '.' && name != "..";
}

// The bits are stored as decimal text. A missing attribute, an error or a text longer than 31
// characters gives 0, and the mask drops bits that kStoredBits does not cover, whoever wrote them.
uint32_t stored_bits(const std::string& path) {
    char value[32];
    ssize_t n = getxattr(path.c_str(), kAttributeXattr, value, sizeof value - 1);
    if (n <= 0) return 0;
    // getxattr does not end the value with a zero, which strtoul needs; the size passed above
    // leaves room for it.
    value[n] = '\0';
    return static_cast<uint32_t>(std::strtoul(value, nullptr, 10)) & kStoredBits;
}

bool store_bits(const std::string& path, uint32_t bits) {
    // No bits means no attribute at all, so ordinary files stay without one. ENODATA says there
    // was none to remove, which is the wanted state and counts as success.
    if (bits == 0) {
        return removexattr(path.c_str(), kAttributeXattr) == 0 || errno == ENODATA;
    }
    std::string value = std::to_string(bits);
    return setxattr(path.c_str(), kAttributeXattr, value.data(), value.size(), 0) == 0;
}

// Puts together what three sources say: the mode (directory, read-only), the name (hidden by its
// dot) and the stored bits. The path is used for its last component only.
FileInfo info_of(const std::string& path, const struct statx& sx, uint32_t bits) {
    FileInfo info;
    if (S_ISDIR(sx.stx_mode)) info.attributes |= file_attribute::kDirectory;
    if (read_only_mode(sx.stx_mode)) info.attributes |= file_attribute::kReadOnly;
    if (dot_name(last_component(path))) info.attributes |= file_attribute::kHidden;
    info.attributes |= bits;
    // The file system sets stx_attributes_mask for the flags it supports, so a flag counts only
    // when both words have it.
    if (sx.stx_attributes_mask & sx.stx_attributes & STATX_ATTR_COMPRESSED)
        info.attributes |= file_attribute::kCompressed;
    info.size = S_ISDIR(sx.stx_mode) ? 0 : sx.stx_size;
    // Not every file system records a creation time; without one the field keeps its initial
    // value.
    if (sx.stx_mask & STATX_BTIME)
        info.creation = file_time_of_host(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
    info.access = file_time_of_host(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
    info.write = file_time_of_host(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    return info;
}

// Follows links first, so a link shows the size and times of its target.
bool stat_of(const std::string& path, struct statx& sx) {
    unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
    if (statx(AT_FDCWD, path.c_str(), 0, mask, &sx) == 0) return true;
    // A link that leads nowhere is still an entry of its directory.
    return statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, mask, &sx) == 0;
}

// Copies from the current offsets until end of file. True means that everything read was also
// written.
bool copy_contents(int from, int to) {
    char buffer[65536];
    for (;;) {
        ssize_t n = read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        // A write may take fewer bytes than offered, so the rest of the buffer is offered again
        // before the next read.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(to, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            done += w;
        }
    }
}

// True when `prefix` is `path` or a directory above it.
bool holds_path(const std::string& prefix, const std::string& path) {
    // The second test keeps to whole components: "/box" holds "/box" and "/box/a" but not
    // "/boxes". An empty prefix, which is root_ when the sandbox is "/", holds any absolute path.
    return path.compare(0, prefix.size(), prefix) == 0 &&
           (path.size() == prefix.size() || path[prefix.size()] == '/');
}

// The file-system type and source device of the mount that holds `path`.
struct MountEntry {
    std::string type;
    std::string source;
};

// Finds the mount by device number first and then by path. On failure both fields stay empty;
// type_of then turns to the magic number, and label_of_device gives no label.
MountEntry mount_of(const std::string& path) {
    MountEntry found;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return found;
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    // mountinfo writes the device as "major:minor", for example "8:1", so the same text is built
    // for comparison.
    std::string wanted = std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
    size_t best = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point, word;
        fields >> id >> parent >> device >> root >> point;
        if (device != wanted) continue;
        // A varying number of optional fields follows the mount point, closed by a lone "-". The
        // type and the source come right after it.
        while (fields >> word && word != "-") {
        }
        MountEntry entry;
        fields >> entry.type >> entry.source;
        // The deepest mount point that holds the path is the one in force.
        if (path.compare(0, point.size(), point) == 0 && point.size() >= best) {
            // With >= a later line for the same mount point replaces an earlier one, as a later
            // mount covers the one below it.
            best = point.size();
            found = entry;
        }
    }
    return found;
}

// The links in by-label write special characters as \x and two hexadecimal digits: "My\x20Disk"
// becomes "My Disk". An escape cut off at the end of the name is copied as it stands.
std::string unescape_label(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
            out += static_cast<char>(std::strtol(name.substr(i + 2, 2).c_str(), nullptr, 16));
            // Together with the loop's own step this passes all four characters of the escape.
            i += 3;
        } else {
            out += name[i];
        }
    }
    return out;
}

// Looks for the link in by-label that leads to the same device. Both sides are resolved before
// they are compared, since the mount's source may itself be a link. The result is empty when the
// device has no label or cannot be resolved.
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

// Asks sysfs about the block device that holds the path. File systems without such a device have
// no entry there, and the answer is false.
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
        // The first folder with a readable flag decides, so the parent is consulted only when the
        // device's own folder has none.
        if (in >> flag) return flag == 1;
    }
    return false;
}

// The name of the type decides when there is one; the magic number is used only when mount_of
// found no mount. Anything unlisted is fixed, which current_disk may still change to removable.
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

// File times count steps of 100 nanoseconds, 10000000 to the second. The start of 1970 gives
// 116444736000000000, and 1999 nanoseconds add 19 steps, the remainder being dropped. Times before
// 1601 become 0.
FileTime file_time_of_host(int64_t seconds, int64_t nanoseconds) {
    int64_t since_1601 = seconds + kSeconds1601To1970;
    if (since_1601 < 0) return 0;
    return static_cast<FileTime>(since_1601) * 10000000u + static_cast<FileTime>(nanoseconds / 100);
}

// The reverse of file_time_of_host. The nanoseconds are the steps left over within the second,
// times 100: 15 left over give 1500. Times before 1970 give negative seconds, with the nanoseconds
// still counted forwards.
void host_time_of_file_time(FileTime time, int64_t& seconds, int64_t& nanoseconds) {
    seconds = static_cast<int64_t>(time / 10000000u) - kSeconds1601To1970;
    nanoseconds = static_cast<int64_t>(time % 10000000u) * 100;
}

LinuxFileSystem::LinuxFileSystem(DriveMap drives) : drives_(std::move(drives)) {}

LinuxFileSystem::~LinuxFileSystem() {
    if (root_fd_ >= 0) ::close(root_fd_);
}

// Makes the directory the sandbox, the process's working directory and drive C:. The descriptor is
// opened and entered before any member changes, so a failure there leaves an earlier state of the
// object as it was.
Result<void> LinuxFileSystem::confine_to(const std::string& directory, bool kernel_resolves) {
    char real[PATH_MAX];
    if (!realpath(directory.c_str(), real)) return failure(std::strerror(errno));
    int fd = ::open(real, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || fchdir(fd) != 0) {
        // Saved because close may overwrite errno before the message is made.
        const int e = errno;
        if (fd >= 0) ::close(fd);
        return failure(std::strerror(e));
    }
    if (root_fd_ >= 0) ::close(root_fd_);
    root_fd_ = fd;
    // A sandbox at "/" is kept as an empty string, so that root_ + "/" + name has no double slash.
    // Code that needs a real path for it must turn the empty string back into "/".
    root_ = std::strcmp(real, "/") == 0 ? std::string() : std::string(real);
    // The drives: C: is the directory, L: its subdirectory "L" when present.
    auto roots = std::make_shared<std::map<std::string, std::string>>();
    // lstat does not follow links, so a link named "D" does not become drive D:; it has to be a
    // real directory.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        std::string root = letter == 'C' ? std::string(real) : root_ + "/" + letter;
        struct stat st;
        if (letter == 'C' || (lstat(root.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
            (*roots)[std::string("KOVRA_DRIVE_") + letter] = root;
    }
    // The lookup shares ownership of the map, so the strings it hands out as pointers live as long
    // as the lookup does. The map is not changed after this point.
    drives_ = DriveMap([roots](const char* variable) -> const char* {
        auto found = roots->find(variable);
        return found == roots->end() ? nullptr : found->second.c_str();
    });
    // A trial call shows whether the kernel has openat2. Only ENOSYS counts as absent. With
    // kernel_resolves false, open_path walks the components itself even where the call exists.
    struct open_how how {};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH;
    long probe = syscall(SYS_openat2, root_fd_, ".", &how, sizeof how);
    beneath_ = kernel_resolves && !(probe < 0 && errno == ENOSYS);
    if (probe >= 0) ::close(static_cast<int>(probe));
    return {};
}

// Turns a program's name into a Linux path, or an empty string when it cannot be resolved or would
// lie outside the sandbox. The three functions below replace direct looks at the file system:
// whether an entry exists, whether it is a directory, and what a directory holds.
std::string LinuxFileSystem::resolve(const std::string& name) {
    // Confined, letter case is matched by looking beneath the folder only.
    const DirectoryLook beneath{
        [this](const std::string& path) {
            std::string last;
            int parent = open_parent(path, last);
            struct stat st;
            // The sandbox folder has no parent that open_parent accepts, so it is admitted by
            // comparing the path with root_.
            bool found =
                parent != -2 && fstatat(parent, last.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
            if (parent >= 0) ::close(parent);
            return found || path == root_;
        },
        [this](const std::string& path) {
            int fd = open_path(path.empty() ? std::string("/") : path, O_PATH | O_DIRECTORY);
            if (fd >= 0) ::close(fd);
            return fd >= 0;
        },
        [this](const std::string& dir) {
            std::vector<std::string> names;
            int fd = open_path(dir.empty() ? std::string("/") : dir, O_RDONLY | O_DIRECTORY);
            // fdopendir takes over the descriptor, and closedir then closes it. Only when it fails
            // must the descriptor be closed here.
            DIR* d = fd >= 0 ? fdopendir(fd) : nullptr;
            if (!d) {
                if (fd >= 0) ::close(fd);
                return names;
            }
            while (dirent* e = readdir(d))
                names.emplace_back(e->d_name);
            closedir(d);
            return names;
        }};
    ResolvedName r =
        resolve_windows_name(name, drives_, working_directory(), confined() ? &beneath : nullptr);
    if (!r.ok) return {};
    // Confined: whatever the name, the path lies in the sandbox.
    if (confined() && !root_.empty() && !holds_path(root_, r.path)) return {};
    return r.path;
}

// Device names such as the console's give an empty path, so operations that go through here fail
// for them, unless they deal with devices beforehand.
std::string LinuxFileSystem::host_path(const std::string& name) {
    return kind_of_name(name) == NameKind::file ? resolve(name) : std::string();
}

std::string LinuxFileSystem::full_path(const std::string& name) {
    std::string path = host_path(name);
    return path.empty() ? std::string() : windows_form(path, drives_);
}

// Works on Linux paths from elsewhere, so it checks them itself: the path must be absolute, inside
// the sandbox if there is one, and on one of the drives. Otherwise the result is empty.
std::string LinuxFileSystem::windows_name(const std::string& host_path) {
    if (host_path.empty() || host_path[0] != '/') return {};
    if (confined() && !root_.empty() &&
        (host_path.compare(0, root_.size(), root_) != 0 ||
         (host_path.size() > root_.size() && host_path[root_.size()] != '/')))
        return {};
    if (!drives_.drive_of(host_path)) return {};
    return windows_form(host_path, drives_);
}

// Opens a path that resolve or open_parent has produced. Confined, it must begin with root_,
// because that many characters are cut off: with root_ "/box", "/box/a/b" is opened as "a/b" and
// "/box" as ".". Close-on-exec is added in each case. Returns a negative number on failure.
int LinuxFileSystem::open_path(const std::string& path, int flags, mode_t mode) {
    if (!confined()) return ::open(path.c_str(), flags | O_CLOEXEC, mode);
    std::string relative = path.substr(root_.size());
    while (!relative.empty() && relative[0] == '/')
        relative.erase(0, 1);
    if (relative.empty()) relative = ".";
    if (beneath_) {
        struct open_how how {};
        how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
        // openat2 refuses a mode that is not 0 when nothing is to be created, where open would
        // ignore it.
        how.mode = (flags & O_CREAT) ? mode : 0;
        // The kernel follows links as long as they stay beneath root_fd_, and fails for those that
        // lead out, absolute ones included. Magic links, as found in /proc, are refused too.
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        return static_cast<int>(syscall(SYS_openat2, root_fd_, relative.c_str(), &how, sizeof how));
    }
    // Without openat2: one component at a time, following no link at all.
    std::vector<std::string> parts;
    // Splits at the slashes: "a/b" gives "a" and "b". The loop runs at least once, so parts.back()
    // below has something to return.
    for (size_t start = 0; start <= relative.size();) {
        size_t slash = relative.find('/', start);
        if (slash == std::string::npos) slash = relative.size();
        parts.push_back(relative.substr(start, slash - start));
        start = slash + 1;
    }
    // A copy of the descriptor, since the walk closes each directory once the next is open;
    // root_fd_ itself must stay open.
    int dir = fcntl(root_fd_, F_DUPFD_CLOEXEC, 0);
    for (size_t i = 0; dir >= 0 && i + 1 < parts.size(); ++i) {
        // ".." is refused outright, as it could climb above the sandbox. O_NOFOLLOW together with
        // O_DIRECTORY makes a link in the middle of the path fail.
        int next = parts[i] == ".." ? -1
                                    : openat(dir, parts[i].c_str(),
                                             O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(dir);
        dir = next;
    }
    if (dir < 0) return -1;
    int fd = parts.back() == ".."
                 ? -1
                 : openat(dir, parts.back().c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
    ::close(dir);
    return fd;
}

// Gives a directory descriptor and the name to use with it in the "at" calls, so the last
// component is not followed if it is a link. Failure is -2, not -1, and callers compare with
// exactly that, because AT_FDCWD is negative as well but valid. A path that ends in a slash has no
// last component and fails.
int LinuxFileSystem::open_parent(const std::string& path, std::string& last) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 == path.size()) return -2;
    last = path.substr(slash + 1);
    if (!confined()) {
        // Without a sandbox the whole path serves as the name, relative to AT_FDCWD, and no
        // descriptor needs closing.
        last = path;
        return AT_FDCWD;
    }
    // The parent must lie in the sandbox too. For the sandbox folder itself, such as "/box", it
    // does not, so that folder cannot be removed or renamed through here.
    std::string parent = path.substr(0, slash);
    if (!holds_path(root_, parent.empty() ? std::string("/") : parent) && parent != root_)
        return -2;
    int fd = open_path(parent.empty() ? std::string("/") : parent, O_PATH | O_DIRECTORY);
    return fd < 0 ? -2 : fd;
}

namespace {

// Closes a descriptor from open_parent at the end of a scope.
struct ParentFd {
    int fd;
    // Both AT_FDCWD and the failure value -2 are negative and are left alone.
    ~ParentFd() {
        if (fd >= 0) ::close(fd);
    }
};

// The calls that take a path can reach an open file by this name. It is needed for O_PATH
// descriptors, on which fchmod and the descriptor forms of the attribute calls fail.
std::string fd_path(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

// Fills sx and the stored bits for an entry. bits is 0 whenever they could not be read, also when
// only the link itself could be examined.
bool LinuxFileSystem::stat_path(const std::string& path, struct statx& sx, uint32_t& bits) {
    const unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
    bits = 0;
    if (!confined()) {
        if (!stat_of(path, sx)) return false;
        bits = stored_bits(path);
        return true;
    }
    // The file a link leads to when it lies in the sandbox, else the entry itself.
    int fd = open_path(path, O_PATH);
    if (fd >= 0) {
        // The empty name with AT_EMPTY_PATH asks about the descriptor itself, so the file examined
        // is the one that was opened, even if the path has changed since.
        bool ok = statx(fd, "", AT_EMPTY_PATH, mask, &sx) == 0;
        if (ok) bits = stored_bits(fd_path(fd));
        ::close(fd);
        return ok;
    }
    std::string last;
    ParentFd parent{open_parent(path, last)};
    return parent.fd != -2 && statx(parent.fd, last.c_str(), AT_SYMLINK_NOFOLLOW, mask, &sx) == 0;
}

FileHandle LinuxFileSystem::open_device(NameKind kind, bool writing) {
    if (kind == NameKind::null_device)
        return ::open("/dev/null", (writing ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
    if (kind != NameKind::console) return kNoFile;
    // A duplicate, so that closing the handle leaves the process's own standard stream open. It is
    // entered in streams_, which tells read_at, write_at and size to treat it as a stream.
    int fd = fcntl(writing ? STDOUT_FILENO : STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd >= 0) streams_[fd] = Stream{};
    return fd < 0 ? kNoFile : fd;
}

FileHandle LinuxFileSystem::open_read(const std::string& name) {
    NameKind kind = kind_of_name(name);
    if (kind != NameKind::file) return open_device(kind, false);
    std::string path = resolve(name);
    if (path.empty()) return kNoFile;
    // Never waits: a FIFO without a writer opens at once, and is refused below.
    int fd = open_path(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return kNoFile;
    struct stat st;
    // The check is made on the open descriptor and so holds for the very file that will be read.
    // Directories and devices are refused as well.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return kNoFile;
    }
    return fd;
}

FileHandle LinuxFileSystem::open_write(const std::string& name) {
    NameKind kind = kind_of_name(name);
    if (kind != NameKind::file) return open_device(kind, true);
    std::string path = resolve(name);
    if (path.empty()) return kNoFile;
    // Creates a missing file but does not truncate an existing one: its contents stay until they
    // are overwritten or set_size is called. The umask reduces 0666.
    int fd = open_path(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) return kNoFile;
    struct stat st;
    // The permission bits decide for every user: root, too, leaves such a file alone.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || read_only_mode(st.st_mode)) {
        ::close(fd);
        return kNoFile;
    }
    return fd;
}

bool LinuxFileSystem::close(FileHandle file) {
    // Forgotten before the descriptor is closed, because the system hands out its number again; a
    // leftover entry would make a later file look like a stream.
    streams_.erase(file);
    return file >= 0 && ::close(file) == 0;
}

// Reads at an offset without moving a position. For a file it goes on until n bytes or the end are
// reached, and an error gives -1 even after some bytes. A stream keeps everything it has received,
// so offsets work there as well, and may return fewer bytes than asked before its end.
int64_t LinuxFileSystem::read_at(FileHandle file, int64_t offset, void* buffer, size_t n) {
    if (auto stream = streams_.find(file); stream != streams_.end()) {
        // One read more whenever the bytes asked for are not all there yet.
        Stream& s = stream->second;
        if (offset < 0) return -1;
        // For 10 bytes at offset 0 with 4 in store, one read of up to 4096 bytes is made. If it
        // brings 3, the caller gets 7 and may ask again. Bytes already in store are served without
        // waiting.
        if (!s.ended && static_cast<uint64_t>(offset) + n > s.read.size()) {
            char chunk[4096];
            // Stays -1 when the wait returns false, and the stream is then marked as ended, just
            // as at end of file or on an error. After that no more is read from it.
            ssize_t got = -1;
            while (wait_readable_unless_quit(file)) {
                got = ::read(file, chunk, sizeof chunk);
                if (got >= 0 || errno != EINTR) break;
            }
            if (got > 0)
                s.read.append(chunk, static_cast<size_t>(got));
            else
                s.ended = true;
        }
        if (static_cast<uint64_t>(offset) >= s.read.size()) return 0;
        size_t take = std::min(n, s.read.size() - static_cast<size_t>(offset));
        std::memcpy(buffer, s.read.data() + offset, take);
        return static_cast<int64_t>(take);
    }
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

// Streams are written in sequence and ignore the offset. Partial writes are continued until n
// bytes are out.
int64_t LinuxFileSystem::write_at(FileHandle file, int64_t offset, const void* bytes, size_t n) {
    const bool stream = streams_.count(file) > 0;
    size_t done = 0;
    while (done < n) {
        const char* from = static_cast<const char*>(bytes) + done;
        ssize_t put = stream ? ::write(file, from, n - done)
                             : pwrite(file, from, n - done,
                                      static_cast<off_t>(offset + static_cast<int64_t>(done)));
        // An interrupted write is retried unless a quit signal is pending, so that a blocked write
        // cannot hold up quitting. If some bytes were already written, their count is returned
        // instead of -1.
        if (put < 0 && errno == EINTR && !quit_signal_pending()) continue;
        if (put < 0) return done ? static_cast<int64_t>(done) : -1;
        if (put == 0) break;
        done += static_cast<size_t>(put);
    }
    return static_cast<int64_t>(done);
}

// For a stream this is the number of bytes received so far, which grows with read_at. A failure
// gives -1.
int64_t LinuxFileSystem::size(FileHandle file) {
    if (auto stream = streams_.find(file); stream != streams_.end())
        return static_cast<int64_t>(stream->second.read.size());
    struct stat st;
    return fstat(file, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

bool LinuxFileSystem::set_size(FileHandle file, int64_t size) {
    return size >= 0 && !streams_.count(file) && ftruncate(file, static_cast<off_t>(size)) == 0;
}

// Makes an empty file, or empties an existing one.
bool LinuxFileSystem::create_file(const std::string& name) {
    NameKind kind = kind_of_name(name);
    // Creating a device opens it: that succeeds for the two there are.
    if (kind == NameKind::null_device || kind == NameKind::console) return true;
    std::string path = host_path(name);
    if (path.empty()) return false;
    struct statx sx;
    uint32_t bits;
    // Checked before the opening, since O_TRUNC would already have emptied the file. A user such
    // as root could open a read-only file in spite of its mode.
    if (stat_path(path, sx, bits) &&
        (!S_ISREG(sx.stx_mode) || read_only_mode(static_cast<mode_t>(sx.stx_mode))))
        return false;
    int fd = open_path(path, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY, 0666);
    return fd >= 0 && ::close(fd) == 0;
}

bool LinuxFileSystem::create_directory(const std::string& name) {
    std::string path = host_path(name), last;
    if (path.empty()) return false;
    ParentFd parent{open_parent(path, last)};
    // Fails if the name exists, whatever it is. The umask reduces 0777.
    return parent.fd != -2 && mkdirat(parent.fd, last.c_str(), 0777) == 0;
}

// Removes a file or a link, not a directory. Links are not followed, so a link's target stays.
bool LinuxFileSystem::delete_file(const std::string& name) {
    std::string path = host_path(name), last;
    if (path.empty()) return false;
    ParentFd parent{open_parent(path, last)};
    struct stat st;
    if (parent.fd == -2 || fstatat(parent.fd, last.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        S_ISDIR(st.st_mode))
        return false;
    // Linux asks for write permission on the directory and not on the file, so a read-only file
    // has to be refused here. The mode of a link says nothing about its target and is passed over.
    if (!S_ISLNK(st.st_mode) && read_only_mode(st.st_mode)) return false;
    return unlinkat(parent.fd, last.c_str(), 0) == 0;
}

// A link to a directory is refused, as it is examined without being followed. unlinkat itself
// fails when the directory is not empty.
bool LinuxFileSystem::remove_directory(const std::string& name) {
    std::string path = host_path(name), last;
    if (path.empty()) return false;
    ParentFd parent{open_parent(path, last)};
    struct stat st;
    if (parent.fd == -2 || fstatat(parent.fd, last.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISDIR(st.st_mode))
        return false;
    if (read_only_mode(st.st_mode)) return false;
    return unlinkat(parent.fd, last.c_str(), AT_REMOVEDIR) == 0;
}

// Copies a regular file to a name that must not exist yet.
bool LinuxFileSystem::copy_file(const std::string& from, const std::string& to) {
    std::string source = host_path(from), target = host_path(to);
    if (source.empty() || target.empty()) return false;
    int in = open_path(source, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (in < 0) return false;
    struct stat st;
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return false;
    }
    // O_EXCL makes the opening fail if the target exists. From here on the target is therefore a
    // file this call created, which is why it may be deleted when the copy fails.
    int out = open_path(target, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = copy_contents(in, out);
    // The copy keeps the last write time and the attributes, read-only
    // included; never the set-user-ID and set-group-ID bits.
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    ok = ok && futimens(out, times) == 0;
    if (ok) {
        // The attribute goes first, since it may be refused once the file is read-only. Its result
        // is not checked: a file system without extended attributes still gets its copy.
        store_bits(fd_path(out), stored_bits(fd_path(in)));
        fchmod(out, st.st_mode & 0777);
    }
    // The close comes first in the expression so that it happens even when ok is already false.
    // Its result counts, because some file systems report a failed write only then.
    ok = ::close(out) == 0 && ok;
    ::close(in);
    if (!ok) {
        std::string last;
        ParentFd parent{open_parent(target, last)};
        if (parent.fd != -2) unlinkat(parent.fd, last.c_str(), 0);
        return false;
    }
    return true;
}

// Renames, or copies and deletes across file systems; an existing target is not replaced.
bool LinuxFileSystem::move_file(const std::string& from, const std::string& to) {
    std::string source = host_path(from), target = host_path(to);
    if (source.empty() || target.empty()) return false;
    std::string source_last, target_last;
    ParentFd source_dir{open_parent(source, source_last)};
    ParentFd target_dir{open_parent(target, target_last)};
    if (source_dir.fd == -2 || target_dir.fd == -2) return false;
    const char* a = source_last.c_str();
    const char* b = target_last.c_str();
    // The kernel checks for the target and renames in one step. An existing target gives EEXIST,
    // which ends at the EXDEV test below with false.
    if (renameat2(source_dir.fd, a, target_dir.fd, b, RENAME_NOREPLACE) == 0) return true;
    if (errno == EINVAL || errno == ENOSYS) {
        // A file system without the no-replace rename: check, then rename.
        struct stat st;
        if (fstatat(target_dir.fd, b, &st, AT_SYMLINK_NOFOLLOW) == 0) return false;
        return renameat(source_dir.fd, a, target_dir.fd, b) == 0;
    }
    if (errno != EXDEV) return false;
    // Another file system: a file is copied and the original removed.
    struct stat st;
    // Only regular files are carried to another file system; directories and links are refused
    // there.
    if (fstatat(source_dir.fd, a, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (!copy_file(from, to)) return false;
    if (unlinkat(source_dir.fd, a, 0) != 0) {
        // The original could not be removed, so the copy is taken back; otherwise the file would
        // exist twice after a failed move.
        unlinkat(target_dir.fd, b, 0);
        return false;
    }
    return true;
}

std::optional<FileInfo> LinuxFileSystem::info(const std::string& name) {
    std::string path = host_path(name);
    struct statx sx;
    uint32_t bits;
    if (path.empty() || !stat_path(path, sx, bits)) return std::nullopt;
    return info_of(path, sx, bits);
}

// Sets read-only through the mode and the attributes in kStoredBits through the extended
// attribute; others in the argument are ignored. The descriptor keeps all steps on the same file,
// even if its name is given to another meanwhile.
bool LinuxFileSystem::set_attributes(const std::string& name, uint32_t attributes) {
    std::string path = host_path(name);
    if (path.empty()) return false;
    int fd = open_path(path, O_PATH);
    if (fd < 0) return false;
    struct ParentFd file {
        fd
    };
    const std::string at = fd_path(fd);
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    bool hidden_by_name = dot_name(last_component(path));
    // A name with a leading dot is hidden by the name alone, and only a rename could show it, so a
    // request without the hidden attribute fails. For such names the bit is not stored either.
    if (hidden_by_name && !(attributes & file_attribute::kHidden)) return false;
    uint32_t bits = attributes & kStoredBits;
    if (hidden_by_name) bits &= ~file_attribute::kHidden;
    bool want_read_only = attributes & file_attribute::kReadOnly;
    // The extended attribute first: a read-only file may refuse it to a user.
    if (bits != stored_bits(at) && !store_bits(at, bits)) return false;
    if (want_read_only != read_only_mode(st.st_mode)) {
        mode_t mode = st.st_mode & 07777;
        // Setting read-only clears all three write bits, while lifting it gives back only the
        // owner's: 0666 becomes 0444 and then 0644. The other mode bits are kept.
        mode = want_read_only ? (mode & ~mode_t{S_IWUSR | S_IWGRP | S_IWOTH}) : (mode | S_IWUSR);
        if (chmod(at.c_str(), mode) != 0) return false;
    }
    return true;
}

// open_write refuses read-only files, so their times cannot be changed here. A creation time gives
// false.
bool LinuxFileSystem::set_time(const std::string& name, FileTimeKind kind, FileTime time) {
    if (kind_of_name(name) != NameKind::file) return false;
    FileHandle file = open_write(name);
    if (file == kNoFile) return false;
    bool ok = false;
    // Linux keeps a creation time but offers no way to set it.
    if (kind != FileTimeKind::creation) {
        int64_t seconds, nanoseconds;
        host_time_of_file_time(time, seconds, nanoseconds);
        struct timespec times[2];
        // UTIME_OMIT leaves a time as it is. Both start that way, and the one asked for is then
        // filled in.
        times[0].tv_nsec = times[1].tv_nsec = UTIME_OMIT;
        struct timespec& which = kind == FileTimeKind::access ? times[0] : times[1];
        which.tv_sec = static_cast<time_t>(seconds);
        which.tv_nsec = static_cast<long>(nanoseconds);
        ok = futimens(file, times) == 0;
    }
    return ::close(file) == 0 && ok;
}

// Splits the mask into a folder and a pattern and returns the matching entries in name_order.
// Problems of any kind give an empty list.
std::vector<FoundFile> LinuxFileSystem::find(const std::string& mask) {
    std::vector<FoundFile> found;
    if (kind_of_name(mask, true) != NameKind::file) return found;
    size_t cut = mask.find_last_of("\\/");
    std::string dir_part = cut == std::string::npos ? std::string() : mask.substr(0, cut + 1);
    std::string pattern = cut == std::string::npos ? mask : mask.substr(cut + 1);
    // A drive without a slash belongs to the folder: "C:*.txt" is split into "C:" and "*.txt".
    if (cut == std::string::npos && mask.size() >= 2 && mask[1] == ':') {
        dir_part = mask.substr(0, 2);
        pattern = mask.substr(2);
    }
    if (pattern.empty()) return found;
    // Without wildcards there is at most one result. Its name comes from the resolved path and not
    // from the mask, so it is spelled as the path is.
    if (!has_wildcards(pattern)) {
        std::string path = host_path(mask);
        struct statx sx;
        uint32_t bits;
        if (!path.empty() && pattern != "." && pattern != ".." && stat_path(path, sx, bits))
            found.push_back({last_component(path), info_of(path, sx, bits)});
        return found;
    }
    std::string dir = host_path(dir_part.empty() ? std::string(".") : dir_part);
    if (dir.empty()) return found;
    int fd = open_path(dir, O_RDONLY | O_DIRECTORY);
    DIR* d = fd >= 0 ? fdopendir(fd) : nullptr;
    if (!d) {
        if (fd >= 0) ::close(fd);
        return found;
    }
    std::vector<std::string> names;
    while (dirent* e = readdir(d))
        if (matches_mask(e->d_name, pattern)) names.push_back(e->d_name);
    closedir(d);
    // readdir returns entries in no particular order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return name_order(a, b); });
    for (std::string& name : names) {
        std::string path = (dir == "/" ? std::string() : dir) + "/" + name;
        struct statx sx;
        uint32_t bits;
        // An entry that can no longer be examined, for instance because it was deleted after the
        // listing, is left out.
        if (stat_path(path, sx, bits)) found.push_back({std::move(name), info_of(path, sx, bits)});
    }
    return found;
}

std::string LinuxFileSystem::current_directory() {
    return windows_form(working_directory(), drives_);
}

// Goes through open_path so that the sandbox limits hold here too. The change affects the whole
// process, and working_directory reads it back when later names are resolved.
bool LinuxFileSystem::set_current_directory(const std::string& name) {
    std::string path = host_path(name);
    if (path.empty()) return false;
    int fd = open_path(path, O_PATH | O_DIRECTORY);
    bool ok = fd >= 0 && fchdir(fd) == 0;
    if (fd >= 0) ::close(fd);
    return ok;
}

bool LinuxFileSystem::drive_present(char letter) {
    std::string root;
    if (!drives_.root(letter, root)) return false;
    struct stat st;
    // An empty root stands for "/", which stat needs spelled out.
    return stat(root.empty() ? "/" : root.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<DiskInfo> LinuxFileSystem::current_disk() {
    // The file system that holds the current directory: with C: at "/", a
    // program in /home or /tmp asks about the disk its files are on.
    std::string root = working_directory();
    struct statfs fs;
    if (statfs(root.c_str(), &fs) != 0) return std::nullopt;
    DiskInfo disk;
    // Block counts are in units of f_frsize; f_bsize steps in when that is 0. With units of 4096
    // bytes, 1000 blocks are 4096000 bytes.
    uint64_t unit =
        fs.f_frsize ? static_cast<uint64_t>(fs.f_frsize) : static_cast<uint64_t>(fs.f_bsize);
    disk.total_bytes = static_cast<uint64_t>(fs.f_blocks) * unit;
    disk.free_bytes = static_cast<uint64_t>(fs.f_bfree) * unit;
    uint32_t id[2];
    static_assert(sizeof fs.f_fsid == sizeof id);
    std::memcpy(id, &fs.f_fsid, sizeof id);
    // Folds the two halves of the file system's id into one 32-bit number. The assertion above
    // stops the build if the id has another size.
    disk.serial = id[0] ^ id[1];
    MountEntry mount = mount_of(root);
    disk.label = label_of_device(mount.source);
    disk.type = type_of(mount.type, static_cast<long>(fs.f_type));
    // Only a disk otherwise taken as fixed is checked, so remote, memory and CD-ROM types keep
    // what type_of gave them.
    if (disk.type == DiskType::fixed && removable_device(root)) disk.type = DiskType::removable;
    return disk;
}

bool LinuxFileSystem::set_current_disk_label(const std::string&) {
    // Each Linux file system has its own offline tool for its label; a
    // running program cannot rename a mounted volume.
    return false;
}

}  // namespace kv
