#include "platform/library_module.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/bytes.h"

#ifndef KOVRA_MODULE_DIR
#define KOVRA_MODULE_DIR ""
#endif

namespace kv {

namespace {

constexpr std::array<std::string_view, 6> kModules{"desktop", "text", "mp3", "wav-codecs", "png", "jpeg"};
constexpr std::string_view kPayloadMagic{"KVMODS\x01\x00", 8};
constexpr size_t kTrailerBytes = 16;  // directory size, entry count, magic

uint64_t load_u64(const uint8_t* p) {
    return uint64_t(load_u32(p)) | uint64_t(load_u32(p + 4)) << 32;
}

void put_u64(std::string& out, uint64_t v) {
    put_u32(out, static_cast<uint32_t>(v));
    put_u32(out, static_cast<uint32_t>(v >> 32));
}

std::string own_folder() {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    std::string path(buffer, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The folders to look in after the payload: the executable's own, then the
// build's (when it is another).
std::vector<std::string> module_folders() {
    std::vector<std::string> folders;
    if (std::string own = own_folder(); !own.empty()) folders.push_back(own);
    std::string build = KOVRA_MODULE_DIR;
    if (!build.empty() && (folders.empty() || build != folders.front())) folders.push_back(build);
    return folders;
}

bool read_exactly(int fd, uint64_t offset, size_t size, std::string& out) {
    out.resize(size);
    size_t done = 0;
    while (done < size) {
        ssize_t n = pread(fd, out.data() + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The module's bytes from this executable's payload; false when it has none.
bool payload_module(std::string_view name, std::string& bytes) {
    int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st{};
    bool found = false;
    if (fstat(fd, &st) == 0 && st.st_size > 0) {
        const uint64_t size = static_cast<uint64_t>(st.st_size);
        const uint64_t tail_size = size < kPayloadTailBytes ? size : kPayloadTailBytes;
        std::string tail;
        PayloadEntry entry;
        found = read_exactly(fd, size - tail_size, tail_size, tail) &&
                find_payload_module({reinterpret_cast<const uint8_t*>(tail.data()), tail.size()},
                                    size, name, entry) &&
                read_exactly(fd, entry.offset, entry.size, bytes);
    }
    close(fd);
    return found;
}

// A module from bytes in memory: written to an anonymous file, which the
// dynamic linker opens by its descriptor's path.
void* open_from_bytes(std::string_view name, const std::string& bytes, std::string& error) {
    const std::string file = module_file_name(name);
    int fd = memfd_create(file.c_str(), MFD_CLOEXEC);
    if (fd < 0) {
        error = std::string("cannot make a file for it: ") + std::strerror(errno);
        return nullptr;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = std::string("cannot make a file for it: ") + std::strerror(errno);
            close(fd);
            return nullptr;
        }
        done += static_cast<size_t>(n);
    }
    // The descriptor stays open for the whole run: the dynamic linker knows a
    // loaded object by its path, so a later module given the same descriptor
    // number (and so the same path) would be taken for this one.
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        error = dlerror();
        close(fd);
    }
    return handle;
}

void* open_module(std::string_view name, std::string& error) {
    std::string bytes;
    if (payload_module(name, bytes)) return open_from_bytes(name, bytes, error);
    const std::string file = module_file_name(name);
    std::string looked;
    for (const std::string& folder : module_folders()) {
        const std::string path = folder + "/" + file;
        if (access(path.c_str(), F_OK) != 0) {
            looked += (looked.empty() ? "" : " or ") + folder;
            continue;
        }
        if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
        error = dlerror();
        return nullptr;
    }
    error = file + " is not in " + (looked.empty() ? std::string("any folder") : looked);
    return nullptr;
}

struct Loaded {
    void* handle = nullptr;
    std::string error;
};

std::mutex g_lock;
std::map<std::string, Loaded, std::less<>>& loaded() {
    static auto* modules = new std::map<std::string, Loaded, std::less<>>;
    return *modules;
}

}  // namespace

std::string module_file_name(std::string_view name) {
    return "kovra-" + std::string(name) + ".so";
}

void* module_entry(std::string_view name, const char* entry, std::string& error) {
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = loaded().find(name);
    if (it == loaded().end()) {
        Loaded module;
        module.handle = open_module(name, module.error);
        it = loaded().emplace(std::string(name), std::move(module)).first;
    }
    if (!it->second.handle) {
        error = it->second.error;
        return nullptr;
    }
    void* function = dlsym(it->second.handle, entry);
    if (!function) error = module_file_name(name) + " has no " + entry;
    return function;
}

bool module_loaded(std::string_view name) {
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = loaded().find(name);
    return it != loaded().end() && it->second.handle;
}

bool read_module(std::string_view name, std::string& bytes, std::string& error) {
    if (payload_module(name, bytes)) return true;
    const std::string file = module_file_name(name);
    for (const std::string& folder : module_folders()) {
        int fd = open((folder + "/" + file).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st{};
        bool ok = fstat(fd, &st) == 0 && read_exactly(fd, 0, static_cast<size_t>(st.st_size), bytes);
        close(fd);
        if (ok) return true;
    }
    error = file + " cannot be found next to kovra";
    return false;
}

std::span<const std::string_view> module_names() {
    return kModules;
}

std::string module_payload(const std::vector<PackedModule>& modules, uint64_t start) {
    std::string out;
    std::string directory;
    for (const PackedModule& m : modules) {
        put_u8(directory, static_cast<uint8_t>(m.name.size()));
        directory += m.name;
        put_u64(directory, start + out.size());
        put_u64(directory, m.bytes.size());
        out += m.bytes;
    }
    out += directory;
    put_u32(out, static_cast<uint32_t>(directory.size()));
    put_u32(out, static_cast<uint32_t>(modules.size()));
    out += kPayloadMagic;
    return out;
}

bool find_payload_module(std::span<const uint8_t> tail, uint64_t file_size, std::string_view name,
                         PayloadEntry& out) {
    if (tail.size() < kTrailerBytes || tail.size() > file_size) return false;
    const uint8_t* trailer = tail.data() + tail.size() - kTrailerBytes;
    if (std::memcmp(trailer + 8, kPayloadMagic.data(), kPayloadMagic.size()) != 0) return false;
    const uint64_t directory_size = load_u32(trailer);
    const uint32_t count = load_u32(trailer + 4);
    if (directory_size > tail.size() - kTrailerBytes) return false;
    // The modules' bytes lie before the directory.
    const uint64_t limit = file_size - kTrailerBytes - directory_size;
    const uint8_t* p = trailer - directory_size;
    const uint8_t* end = trailer;
    // Every entry is checked, and they must fill the directory exactly.
    bool found = false;
    for (uint32_t i = 0; i < count; ++i) {
        if (p >= end) return false;
        const size_t length = *p++;
        if (static_cast<size_t>(end - p) < length + 16) return false;
        std::string_view entry_name(reinterpret_cast<const char*>(p), length);
        const uint64_t offset = load_u64(p + length);
        const uint64_t size = load_u64(p + length + 8);
        p += length + 16;
        if (offset > limit || size > limit - offset) return false;
        if (entry_name == name && !found) {
            out = {offset, size};
            found = true;
        }
    }
    return found && p == end;
}

}  // namespace kv
