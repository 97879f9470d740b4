#pragma once
// The runtime's modules: shared libraries of our own, each wrapping one set
// of large system libraries (the window and audio, the text renderer, the
// sound codecs, the image formats) behind one entry function. The executable
// links none of those libraries, so a program pays for each only when it
// first needs it: a headless program that prints a line maps the C library
// and little else.
//
// A module is found, in this order: in the executable's own payload (a packed
// program carries the modules it was packed with), next to the executable
// (/proc/self/exe), then in the build's own folder. It is loaded once and
// stays loaded until the process ends. The module's code calls back into the
// executable's own functions and its memory manager (the executable exports
// them), so a module is only ever loaded by the build that made it: its entry
// function checks the interface version it is asked for.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// The file name of a module: "desktop" -> "kovra-desktop.so".
std::string module_file_name(std::string_view name);

// The entry function `entry` of module `name`, loading the module on first
// use; null with `error` set (one line: where it looked and why it failed).
void* module_entry(std::string_view name, const char* entry, std::string& error);

// Whether module `name` has been loaded by this process.
bool module_loaded(std::string_view name);

// The bytes of module `name` as this process would load it, for `kovra pack`;
// false with `error` set.
bool read_module(std::string_view name, std::string& bytes, std::string& error);

// Every module of the runtime, in the order pack appends them.
std::span<const std::string_view> module_names();

// The payload of modules that follows a packed executable's image: the
// modules' bytes, a directory of names, offsets and sizes, and a trailer that
// ends the file. `start` is the payload's offset in the file.
struct PackedModule {
    std::string name;
    std::string bytes;
};
std::string module_payload(const std::vector<PackedModule>& modules, uint64_t start);

// A module of the payload at the end of `file`: where its bytes are, or false
// when the file has no payload or no such module (a damaged payload counts as
// none).
struct PayloadEntry {
    uint64_t offset = 0;
    uint64_t size = 0;
};
bool find_payload_module(std::span<const uint8_t> tail, uint64_t file_size, std::string_view name,
                         PayloadEntry& out);
// How many bytes of the file's end find_payload_module needs to see at most
// (the trailer and directory of a payload are never larger).
constexpr uint64_t kPayloadTailBytes = 16 * 1024;

}  // namespace kv
