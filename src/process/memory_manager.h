#pragma once
// The memory manager proper: ten power-of-two size classes (8 ... 4096 bytes)
// kept in 1 MB regions of the address space, and the private heap for larger
// blocks. kv::memory (memory.h) is the runtime's interface to it; the
// functions here are the manager itself, present in every build, so that the
// tests and the benchmarks talk to it directly even where the interface is
// routed to the C library (the sanitizer build).
//
// Single-threaded, like the runtime: nothing here is serialised.
#include <cstddef>
#include <cstdint>

namespace kv::memory::manager {

constexpr int kClassCount = 10;
constexpr std::size_t kSmallestClass = 8;
constexpr std::size_t kLargestClass = 4096;
constexpr std::size_t kPageSize = 4096;
constexpr std::size_t kRegionSize = std::size_t{1} << 20;
// Classes up to 512 bytes cut spans of one page; the larger ones spans of
// 2, 4 and 8 pages, so that every span holds at least 8 blocks.
constexpr int kLargestSpanPages = 8;
// Empty spans a class keeps cut into blocks, and the bytes that all classes
// keep so together; one more retires the class's oldest.
constexpr int kKeptSpansPerClass = 4;
constexpr std::size_t kKeptBytes = std::size_t{1} << 20;
// Retired spans stay resident (ready for any class) up to this many bytes,
// or up to the most memory the classes ever held when that is more; past
// it, the manager gives memory back to the system (whole empty regions
// first) until half of it is left.
constexpr std::size_t kResidentFreeLimit = std::size_t{4} << 20;
// The first pages of a region hold its head and the page descriptors.
constexpr int kHeadPages = 2;
constexpr int kPagesPerRegion = static_cast<int>(kRegionSize / kPageSize);
constexpr int kUsablePagesPerRegion = kPagesPerRegion - kHeadPages;
// Heap blocks are sized in multiples of this.
constexpr std::size_t kHeapGranule = 256;

// Reserves the first region. Also happens on the first allocation, so that
// blocks taken before start-up (static initialisation) are served too; false
// when the first region cannot be reserved.
bool start();
// Never null: exhaustion ends the program with the out-of-memory exit.
void* allocate(std::size_t n);
void* resize(void* block, std::size_t n);
void free(void* block);

// Inspection, for the tests and the benchmarks.
enum class BlockKind { outside, size_class, heap };
struct BlockInfo {
    BlockKind kind = BlockKind::outside;
    std::size_t size = 0;  // the class size, or the heap block's size
};
// What the manager would do with `block` on free: a class block (by address:
// any address in a region counts), a heap block, or neither.
BlockInfo describe(const void* block);

enum class PageState {
    outside,       // not in a region of the manager
    head,          // a page holding the region head and the descriptors
    uncommitted,    // in no span, or in a free span given back to the system
    in_use,         // in a span of a size class, with blocks in use
    cached_empty,   // in an empty span that its class keeps
    free_resident,  // in a free span whose memory has not been given back yet
};
struct PageInfo {
    PageState state = PageState::outside;
    std::size_t class_size = 0;
    int blocks_in_use = 0;
};
PageInfo describe_page(const void* address);

struct Statistics {
    int regions = 0;              // reserved regions, the cached empty one included
    int empty_regions = 0;        // regions with no span in use
    int committed_pages = 0;      // pages of spans owned by classes, kept ones included
    std::size_t kept_bytes = 0;   // bytes of the empty spans the classes keep
    std::size_t resident_free_bytes = 0;  // free spans not given back yet
    std::size_t resident_limit = 0;       // how many of those may stay
    std::size_t heap_blocks = 0;  // live blocks of the private heap
};
Statistics statistics();

// Whether `address` lies in one of the manager's regions.
bool owns(const void* address);

}  // namespace kv::memory::manager
