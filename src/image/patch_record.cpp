/*
 * Holds the runtime's own patch area and finds such an area in an executable's bytes. patch_marker
 * copies guard and tag from the live area into one static buffer, which its callers share, and
 * find_patch_area searches for those 20 bytes.
 */
#include "image/patch_record.h"

#include <algorithm>
#include <cstring>

#include "platform/bytes.h"

namespace kv {

__attribute__((used)) volatile PatchArea g_patch_area = {
    {0x7f, 'k', 'o', 'v', 'r', 'a', 0x01, 'p', 'a', 't', 'c', 'h', 0x02, 'r', 'e', 'c'},
    {'K', 'V', 'R', 0},
    0,
    0,
};

namespace {
uint8_t marker[kPatchGuardBytes + 4];
}

std::span<const uint8_t> patch_marker() {
    for (uint32_t i = 0; i < kPatchGuardBytes; ++i)
        marker[i] = g_patch_area.guard[i];
    for (uint32_t i = 0; i < 4; ++i)
        marker[kPatchGuardBytes + i] = g_patch_area.tag[i];
    return marker;
}

PatchRecord own_patch_record() {
    return {g_patch_area.offset, g_patch_area.size};
}

int64_t find_patch_area(std::span<const uint8_t> file) {
    auto needle = patch_marker();
    auto first = std::search(file.begin(), file.end(), needle.begin(), needle.end());
    // A marker with fewer than the area's 28 bytes left counts as not found.
    if (first == file.end() || file.end() - first < static_cast<long>(sizeof(PatchArea))) return -1;
    return first - file.begin();
}

}  // namespace kv
