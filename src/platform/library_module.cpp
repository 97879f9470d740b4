#include "platform/library_module.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/module_folders.h"
#include "platform/module_payload.h"

// The build's folder, compiled in only by builds that may run in place.
#ifndef KOVRA_BUILD_MODULE_DIR
#define KOVRA_BUILD_MODULE_DIR ""
#endif
#ifndef KOVRA_INSTALLED_MODULE_DIR
#define KOVRA_INSTALLED_MODULE_DIR ""
#endif

namespace kv {

namespace {

// kModules, generated from the build's list of modules (cmake/KovraTargets.cmake).
#include "platform/module_list.inc"

std::mutex g_lock;
std::string g_sandbox;  // real path; empty: no box
bool g_packed = false;  // a packed executable: never the build's folder

// The folders to look in after the payload, in order.
std::vector<std::string> module_folders() {
    std::vector<std::string> folders;
    const std::string build = KOVRA_BUILD_MODULE_DIR;
    if (!build.empty() && !g_packed && lies_in(real_path("/proc/self/exe"), real_path(build)))
        folders.push_back(build);
    const std::string installed = KOVRA_INSTALLED_MODULE_DIR;
    if (!installed.empty()) folders.push_back(installed);
    return folders;
}

// Where module `file` is found in the folders, or everything that was tried
// ("it is not in /usr/local/lib/kovra").
Result<std::string> find_in_folders(const std::string& file) {
    std::string tried;
    for (const std::string& folder : module_folders()) {
        Result<std::string> found = trusted_module_file(folder, file, g_sandbox);
        if (found) return found;
        tried += (tried.empty() ? "" : ", ") + found.error();
    }
    return failure(tried.empty() ? std::string("this build has no module folder") : "it is " + tried);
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

Result<std::string> read_whole(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failure(path + ": " + std::strerror(errno));
    struct stat st{};
    std::string bytes;
    const bool ok = fstat(fd, &st) == 0 && read_exactly(fd, 0, static_cast<size_t>(st.st_size), bytes);
    close(fd);
    if (!ok) return failure(path + ": cannot be read");
    return bytes;
}

// This executable's payload, read once: its directory, or why it has none.
struct OwnPayload {
    std::optional<PayloadDirectory> directory;
    std::string error;
};

const OwnPayload& own_payload() {
    static const OwnPayload payload = [] {
        OwnPayload out;
        int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
        struct stat st{};
        if (fd < 0 || fstat(fd, &st) != 0 || st.st_size <= 0) {
            out.error = "this executable cannot be read";
            if (fd >= 0) close(fd);
            return out;
        }
        const uint64_t size = static_cast<uint64_t>(st.st_size);
        const uint64_t tail_size = std::min(size, kPayloadTailBytes);
        std::string tail;
        if (!read_exactly(fd, size - tail_size, tail_size, tail)) {
            out.error = "this executable cannot be read";
        } else {
            Result<PayloadDirectory> directory = read_payload_directory(
                {reinterpret_cast<const uint8_t*>(tail.data()), tail.size()}, size);
            if (directory)
                out.directory = std::move(*directory);
            else
                out.error = directory.error();
        }
        close(fd);
        return out;
    }();
    return payload;
}

// The module's bytes from this executable's payload; nullopt when it has
// none of that name, a failure when they are damaged.
std::optional<Result<std::string>> payload_module(std::string_view name) {
    const OwnPayload& payload = own_payload();
    if (!payload.directory) return std::nullopt;
    const PayloadEntry* entry = payload.directory->find(name);
    if (!entry) return std::nullopt;
    int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    std::string bytes;
    const bool read = fd >= 0 && read_exactly(fd, entry->offset, entry->size, bytes);
    if (fd >= 0) close(fd);
    if (!read || !module_bytes_match(*entry, bytes))
        return Result<std::string>(
            failure("its bytes in this packed program are damaged (copy or pack it again)"));
    return Result<std::string>(std::move(bytes));
}

// A module from bytes in memory: written to an anonymous file, which the
// dynamic linker opens by its descriptor's path.
Result<void*> open_from_bytes(std::string_view name, const std::string& bytes) {
    const std::string file = module_file_name(name);
    int fd = memfd_create(file.c_str(), MFD_CLOEXEC);
    if (fd < 0) return failure(file + ": cannot make a file for it: " + std::strerror(errno));
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int e = errno;
            close(fd);
            return failure(file + ": cannot make a file for it: " + std::strerror(e));
        }
        done += static_cast<size_t>(n);
    }
    // The descriptor stays open for the whole run: the dynamic linker knows a
    // loaded object by its path, so a later module given the same descriptor
    // number (and so the same path) would be taken for this one.
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        close(fd);
        return failure(dlerror());
    }
    return handle;
}

Result<void*> open_module(std::string_view name) {
    if (std::optional<Result<std::string>> packed = payload_module(name)) {
        if (!*packed) return packed->failure();
        return open_from_bytes(name, **packed);
    }
    Result<std::string> path = find_in_folders(module_file_name(name));
    if (!path) return path.failure();
    if (void* handle = dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
    return failure(dlerror());
}

struct Loaded {
    void* handle = nullptr;
    std::string error;
};

std::map<std::string, Loaded, std::less<>>& loaded() {
    static auto* modules = new std::map<std::string, Loaded, std::less<>>;
    return *modules;
}

bool known(std::string_view name) {
    return std::find(kModules.begin(), kModules.end(), name) != kModules.end();
}

}  // namespace

std::span<const std::string_view> module_names() {
    return kModules;
}

std::string module_file_name(std::string_view name) {
    return "kovra-" + std::string(name) + ".so";
}

Result<void*> module_entry(std::string_view name, const char* entry) {
    if (!known(name)) return failure(module_file_name(name) + " is not a module of kovra");
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = loaded().find(name);
    if (it == loaded().end()) {
        Loaded module;
        Result<void*> opened = open_module(name);
        if (opened)
            module.handle = *opened;
        else
            module.error = opened.error();
        it = loaded().emplace(std::string(name), std::move(module)).first;
    }
    if (!it->second.handle) return failure(it->second.error);
    void* function = dlsym(it->second.handle, entry);
    if (!function) return failure(module_file_name(name) + " has no " + entry);
    return function;
}

bool module_loaded(std::string_view name) {
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = loaded().find(name);
    return it != loaded().end() && it->second.handle;
}

Result<std::string> read_module(std::string_view name) {
    std::lock_guard<std::mutex> hold(g_lock);
    if (std::optional<Result<std::string>> packed = payload_module(name)) {
        if (!*packed) return failure(module_file_name(name) + ": " + packed->error());
        return std::move(*packed);
    }
    Result<std::string> path = find_in_folders(module_file_name(name));
    if (!path) return failure(module_file_name(name) + ": " + path.error());
    return read_whole(*path);
}

void keep_modules_out_of(const std::string& folder) {
    std::lock_guard<std::mutex> hold(g_lock);
    // A box that cannot be resolved is taken as everything: no folder is used.
    const std::string real = real_path(folder);
    g_sandbox = real.empty() ? "/" : real;
}

Result<void> check_own_payload(uint64_t modules_start) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_packed = true;
    const OwnPayload& payload = own_payload();
    if (!payload.directory) return failure(payload.error);
    if (payload.directory->start != modules_start)
        return failure("its modules do not begin where its program image ends");
    return {};
}

}  // namespace kv
