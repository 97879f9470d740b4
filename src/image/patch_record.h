#pragma once
// The patch record: 12 bytes in the runtime's initialised data, "KVR" and a
// zero byte, then the u32 offset of the attached program image from the start
// of the executable file and its u32 size. An unpacked kovra has size 0.
// `kovra pack` finds the record in a copy of the executable by the guard bytes
// that precede it and fills it in.
#include <cstdint>
#include <span>

namespace kv {

constexpr uint32_t kPatchGuardBytes = 16;
constexpr uint32_t kPatchRecordBytes = 12;

struct PatchArea {
    uint8_t guard[kPatchGuardBytes];
    uint8_t tag[4];
    uint32_t offset;
    uint32_t size;
};
static_assert(sizeof(PatchArea) == kPatchGuardBytes + kPatchRecordBytes);

// This executable's own patch area (volatile: its contents are changed in the
// file after the build, so the compiler must not assume them).
extern volatile PatchArea g_patch_area;

struct PatchRecord {
    uint32_t offset = 0;
    uint32_t size = 0;
};

PatchRecord own_patch_record();
// The 20 bytes (guard and tag) that mark the area in an executable file.
std::span<const uint8_t> patch_marker();
// Finds the area in an executable's bytes: the offset of its first occurrence
// (the runtime's own, which precedes any attached image), or -1.
int64_t find_patch_area(std::span<const uint8_t> file);

}  // namespace kv
