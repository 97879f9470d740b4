#include "process/address_space.h"

#include <sys/mman.h>

#include <cstdlib>

#include "process/private_heap.h"

namespace kv::memory::address_space {

namespace detail {
constinit std::uint64_t* region_spans[std::size_t{1} << kTopBits] = {};
}  // namespace detail

namespace {

constexpr std::size_t kRegion = std::size_t{1} << kMegabyteShift;
constexpr std::size_t kSpanWords = (std::size_t{1} << detail::kSpanBits) / 64;

std::uintptr_t address_of(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

void* map_reserved(void* hint, std::size_t size) {
    void* p = mmap(hint, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

}  // namespace

void* reserve_region() {
    // The system places a new mapping next to the previous one, so a plain
    // 1 MB reservation is usually aligned already; otherwise reserve 2 MB
    // and trim it to the aligned megabyte inside.
    void* p = map_reserved(nullptr, kRegion);
    if (p && (address_of(p) & (kRegion - 1)) == 0) return p;
    if (p) munmap(p, kRegion);
    p = map_reserved(nullptr, 2 * kRegion);
    if (!p) return nullptr;
    std::uintptr_t start = address_of(p);
    std::uintptr_t base = (start + kRegion - 1) & ~(kRegion - 1);
    std::uintptr_t end = start + 2 * kRegion;
    if (base > start) munmap(p, base - start);
    if (end > base + kRegion) munmap(reinterpret_cast<void*>(base + kRegion), end - base - kRegion);
    return reinterpret_cast<void*>(base);
}

void release_region(void* base) {
    munmap(base, kRegion);
}

bool commit(void* address, std::size_t size) {
    return mprotect(address, size, PROT_READ | PROT_WRITE) == 0;
}

void decommit(void* address, std::size_t size) {
    madvise(address, size, MADV_DONTNEED);
}

bool mark_region(const void* base) {
    using namespace detail;
    std::uintptr_t megabyte = address_of(base) >> kMegabyteShift;
    std::uintptr_t top = megabyte >> kSpanBits;
    if (top >= (std::uintptr_t{1} << kTopBits)) return false;
    std::uint64_t*& span = region_spans[top];
    if (!span) {
        // Spans live for the run; the bitmap is zeroed by hand since the
        // heap does not clear.
        span = static_cast<std::uint64_t*>(heap::allocate(kSpanWords * sizeof(std::uint64_t)));
        for (std::size_t i = 0; i < kSpanWords; ++i)
            span[i] = 0;
    }
    std::uintptr_t index = megabyte & ((std::uintptr_t{1} << kSpanBits) - 1);
    span[index >> 6] |= std::uint64_t{1} << (index & 63);
    return true;
}

void clear_region(const void* base) {
    using namespace detail;
    std::uintptr_t megabyte = address_of(base) >> kMegabyteShift;
    std::uint64_t* span = region_spans[megabyte >> kSpanBits];
    std::uintptr_t index = megabyte & ((std::uintptr_t{1} << kSpanBits) - 1);
    if (span) span[index >> 6] &= ~(std::uint64_t{1} << (index & 63));
}

}  // namespace kv::memory::address_space
