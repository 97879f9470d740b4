#pragma once
// The payload of modules that ends an executable made by `kovra pack`: the
// modules' bytes, one after another right behind the program image, then a
// directory (for each module its name, offset, size and checksum) and a
// trailer that ends the file. Reading it never trusts the file: a payload
// that is cut short, has bytes appended, or a directory that does not tile
// the modules exactly is refused with the reason.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace kv {

struct PackedModule {
    std::string name;
    std::string bytes;
};

// The payload of `modules`, to be written at offset `start` of the file.
std::string module_payload(const std::vector<PackedModule>& modules, uint64_t start);

struct PayloadEntry {
    std::string name;
    uint64_t offset = 0;  // of its bytes in the file
    uint64_t size = 0;
    uint64_t checksum = 0;
};

struct PayloadDirectory {
    uint64_t start = 0;  // where the first module's bytes begin (the end of what precedes them)
    std::vector<PayloadEntry> modules;

    // The entry of module `name`; null when the payload has none.
    const PayloadEntry* find(std::string_view name) const;
};

// How many bytes of the file's end read_payload_directory needs to see at
// most (the trailer and directory of a payload are never larger).
constexpr uint64_t kPayloadTailBytes = 16 * 1024;

// The directory of the payload that ends a file of `file_size` bytes, read
// from the file's last bytes `tail`. Fails when the file has no payload
// (no trailer at its end) or a damaged one.
Result<PayloadDirectory> read_payload_directory(std::span<const uint8_t> tail, uint64_t file_size);

// Whether `bytes` are the module the entry describes (its size and checksum).
bool module_bytes_match(const PayloadEntry& entry, std::string_view bytes);

}  // namespace kv
