#pragma once
// The address space under the size classes: 1 MB regions reserved at a
// megabyte boundary, pages committed and decommitted one at a time, and the
// region table that tells from an address alone whether it lies in a region.
#include <cstddef>
#include <cstdint>

namespace kv::memory::address_space {

constexpr unsigned kMegabyteShift = 20;

// Reserves 1 MB at a megabyte boundary, nothing committed; null on failure.
void* reserve_region();
// Gives the region back to the system.
void release_region(void* base);
// Makes `size` bytes at `address` (page-aligned, in a reserved region)
// readable and writable; false on failure.
bool commit(void* address, std::size_t size);
// Returns the pages' memory to the system; they stay accessible and read as
// zero when touched again (the system then supplies fresh pages).
void decommit(void* address, std::size_t size);

// The region table, keyed by the address's megabyte number: a top level of
// 16 GB spans, each with a bitmap of its 16384 megabytes, made on demand
// from the private heap. mark fails for an address beyond the table's reach
// (above 256 TB), which the system does not hand out unless asked to.
bool mark_region(const void* base);
void clear_region(const void* base);

namespace detail {
constexpr unsigned kSpanBits = 14;  // megabytes per span: 2^14
constexpr unsigned kTopBits = 48 - kMegabyteShift - kSpanBits;
extern std::uint64_t* region_spans[std::size_t{1} << kTopBits];
}  // namespace detail

inline bool in_region(const void* address) {
    using namespace detail;
    std::uintptr_t megabyte = reinterpret_cast<std::uintptr_t>(address) >> kMegabyteShift;
    std::uintptr_t top = megabyte >> kSpanBits;
    if (top >= (std::uintptr_t{1} << kTopBits)) return false;
    const std::uint64_t* span = region_spans[top];
    if (!span) return false;
    std::uintptr_t index = megabyte & ((std::uintptr_t{1} << kSpanBits) - 1);
    return (span[index >> 6] >> (index & 63)) & 1;
}

}  // namespace kv::memory::address_space
