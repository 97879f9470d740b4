/*
 * Builds and reads back the block of modules at the end of an executable. The writer puts down
 * module bytes, directory and fixed-size trailer in that order, so the reader can start from the
 * file's last bytes and work backwards: trailer, then directory, then the offsets of the modules.
 * Both sides share the entry layout and the checksum, so a change to one needs the same change in
 * the other. Reading the directory does not touch the modules' bytes; those are compared with
 * their entry separately, once loaded.
 */
#include "platform/module_payload.h"

#include <cstring>

#include "platform/bytes.h"
#include "platform/quoted_bytes.h"

namespace kv {

namespace {

// The format's version is the magic's second-last byte.
constexpr std::string_view kPayloadMagic{"KVMODS\x02\x00", 8};
constexpr size_t kTrailerBytes = 16;  // directory size, entry count, magic
// One length byte and three 64-bit numbers; the name's own bytes come on top, so the entry of "ab"
// takes 27.
constexpr size_t kEntryFixedBytes = 1 + 3 * 8;

// Low half first, as put_u64 writes it; widening before the shift keeps the high half.
uint64_t load_u64(const uint8_t* p) {
    return uint64_t(load_u32(p)) | uint64_t(load_u32(p + 4)) << 32;
}

void put_u64(std::string& out, uint64_t v) {
    put_u32(out, static_cast<uint32_t>(v));
    put_u32(out, static_cast<uint32_t>(v >> 32));
}

// 64-bit FNV-1a: enough to tell a damaged download from the packed bytes.
uint64_t checksum(std::string_view bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    // Unsigned, so that a byte from 0x80 up is not sign-extended into the upper bits of the hash.
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

}  // namespace

std::string module_payload(const std::vector<PackedModule>& modules, uint64_t start) {
    std::string out;
    std::string directory;
    for (const PackedModule& m : modules) {
        put_u8(directory, static_cast<uint8_t>(m.name.size()));
        directory += m.name;
        // Offsets count from the start of the file: with `start` 1000 and modules of 10 and 20
        // bytes they are 1000 and 1010, and the directory begins at 1030.
        put_u64(directory, start + out.size());
        put_u64(directory, m.bytes.size());
        put_u64(directory, checksum(m.bytes));
        out += m.bytes;
    }
    out += directory;
    put_u32(out, static_cast<uint32_t>(directory.size()));
    put_u32(out, static_cast<uint32_t>(modules.size()));
    out += kPayloadMagic;
    return out;
}

// The pointer leads into `modules` and holds only until that vector changes.
const PayloadEntry* PayloadDirectory::find(std::string_view name) const {
    for (const PayloadEntry& e : modules)
        if (e.name == name) return &e;
    return nullptr;
}

Result<PayloadDirectory> read_payload_directory(std::span<const uint8_t> tail, uint64_t file_size) {
    if (tail.size() > file_size) return failure("the end of the file is larger than the file");
    if (tail.size() < kTrailerBytes ||
        std::memcmp(tail.data() + tail.size() - kTrailerBytes + 8, kPayloadMagic.data(),
                    kPayloadMagic.size()) != 0)
        return failure("its modules are cut short or missing (no directory ends the file)");
    const uint8_t* trailer = tail.data() + tail.size() - kTrailerBytes;
    const uint64_t directory_size = load_u32(trailer);
    const uint32_t count = load_u32(trailer + 4);
    if (directory_size > tail.size() - kTrailerBytes)
        return failure("the directory of its modules is larger than the file");
    // Cannot wrap: the directory and trailer fit in `tail`, which is no larger than the file.
    const uint64_t directory_at = file_size - kTrailerBytes - directory_size;
    const uint8_t* p = trailer - directory_size;
    const uint8_t* end = trailer;
    // The modules lie one after another and end where the directory begins;
    // every entry is checked, and they must fill the directory exactly.
    PayloadDirectory out;
    uint64_t next = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (p >= end) return failure("its directory of modules is cut short");
        const size_t length = *p++;
        // The length byte is already consumed, hence the minus one.
        if (static_cast<size_t>(end - p) < length + kEntryFixedBytes - 1)
            return failure("its directory of modules is cut short");
        PayloadEntry e;
        e.name.assign(reinterpret_cast<const char*>(p), length);
        e.offset = load_u64(p + length);
        e.size = load_u64(p + length + 8);
        e.checksum = load_u64(p + length + 16);
        p += length + kEntryFixedBytes - 1;
        if (i == 0) next = out.start = e.offset;
        // The offset is tested before the subtraction, which would otherwise wrap and let a huge
        // size pass.
        if (e.offset != next || e.offset > directory_at || e.size > directory_at - e.offset)
            return failure("its module " + quoted_bytes(e.name) +
                           " does not lie where the directory says");
        if (out.find(e.name))
            return failure("its module " + quoted_bytes(e.name) + " is listed twice");
        next = e.offset + e.size;
        out.modules.push_back(std::move(e));
    }
    if (p != end) return failure("its directory of modules holds more than its entries");
    // Without entries no offset gives the start, so it is where the directory begins.
    if (count == 0) out.start = directory_at;
    if (next != directory_at && count != 0)
        return failure("its modules do not end where their directory begins");
    return out;
}

bool module_bytes_match(const PayloadEntry& entry, std::string_view bytes) {
    return bytes.size() == entry.size && checksum(bytes) == entry.checksum;
}

}  // namespace kv
