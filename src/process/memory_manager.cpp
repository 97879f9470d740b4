#include "process/memory_manager.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "process/address_space.h"
#include "process/exit.h"
#include "process/private_heap.h"

namespace kv::memory::manager {

namespace {

constexpr std::uint8_t kNoClass = 0xFF;
// A heap block resized to more than this stays in the heap; a smaller size
// moves it into a size class.
constexpr std::size_t kHeapResizeLimit = 2048;
// Empty pages a class keeps committed; one more empty page retires the
// oldest of them.
constexpr int kCachedPagesPerClass = 1;

// One descriptor per page of a region, found without search at the region
// base plus 32 × the page number. Descriptors 0 and 1 describe the head pages
// themselves: they never have a block in use, so a free there is ignored.
// Descriptor 0 also carries the region head, its count of pages in use.
struct PageDescriptor {
    // Links in one of the class's lists (pages in use with a free block,
    // cached empty pages), or in the list of free descriptors when no class
    // owns the page. A full page is in no list.
    PageDescriptor* prev;
    PageDescriptor* next;
    void* free_blocks;  // linked through each free block's first word
    std::uint16_t in_use;
    std::uint8_t size_class;
    // Whether the page was ever made accessible; a decommit releases its
    // memory but leaves it accessible, so that taking it again costs no call.
    std::uint8_t accessible;
    std::uint32_t region_pages_in_use;  // descriptor 0 only
};
static_assert(sizeof(PageDescriptor) == 32);
static_assert(kPagesPerRegion * sizeof(PageDescriptor) == kHeadPages * kPageSize);

// A doubly linked list of descriptors through their links.
struct PageList {
    PageDescriptor* first;
    PageDescriptor* last;
    int count;

    void push_front(PageDescriptor* d) {
        d->prev = nullptr;
        d->next = first;
        (first ? first->prev : last) = d;
        first = d;
        ++count;
    }
    void remove(PageDescriptor* d) {
        (d->prev ? d->prev->next : first) = d->next;
        (d->next ? d->next->prev : last) = d->prev;
        d->prev = d->next = nullptr;
        --count;
    }
};

struct SizeClass {
    PageList pages;  // pages with blocks in use and at least one free block
    PageList empty;  // the cached empty page (newest first)
};

struct ManagerState {
    SizeClass classes[kClassCount];
    PageList free_descriptors;      // over all regions
    PageDescriptor* cached_region;  // descriptor 0 of the cached empty region
    int regions;
    int committed_pages;
};

// Constant-initialised and never destroyed: blocks are allocated before main
// and freed after it.
constinit ManagerState g{};

std::uintptr_t address_of(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

PageDescriptor* region_head_of(const void* p) {
    return reinterpret_cast<PageDescriptor*>(address_of(p) & ~(kRegionSize - 1));
}

std::size_t page_number_of(const void* p) {
    return (address_of(p) >> 12) & (kPagesPerRegion - 1);
}

PageDescriptor* descriptor_of(const void* p) {
    return region_head_of(p) + page_number_of(p);
}

char* page_of(PageDescriptor* d) {
    std::uintptr_t base = address_of(d) & ~(kRegionSize - 1);
    std::size_t number = static_cast<std::size_t>(d - reinterpret_cast<PageDescriptor*>(base));
    return reinterpret_cast<char*>(base + number * kPageSize);
}

int class_index(std::size_t n) {
    // 1 ... 8 → 0, 9 ... 16 → 1, ..., 2049 ... 4096 → 9; 0 counts as 1.
    return std::bit_width((n - (n != 0)) | 7) - 3;
}

std::size_t class_size(int index) {
    return kSmallestClass << index;
}

// A new region: its head pages committed, its megabyte marked, its
// descriptors in the free list (lowest page first); it is the cached empty
// region until one of its pages is taken.
bool reserve_region() {
    void* base = address_space::reserve_region();
    if (!base) return false;
    if (!address_space::commit(base, kHeadPages * kPageSize) || !address_space::mark_region(base)) {
        address_space::release_region(base);
        return false;
    }
    PageDescriptor* head = static_cast<PageDescriptor*>(base);
    for (int i = 0; i < kHeadPages; ++i)
        head[i].size_class = kNoClass;
    for (int i = kPagesPerRegion - 1; i >= kHeadPages; --i) {
        head[i].size_class = kNoClass;
        g.free_descriptors.push_front(&head[i]);
    }
    // Only a region with no free descriptor left is ever followed by a new
    // one, so there is no cached region to release here.
    g.cached_region = head;
    ++g.regions;
    return true;
}

void release_region(PageDescriptor* head) {
    for (int i = kHeadPages; i < kPagesPerRegion; ++i)
        g.free_descriptors.remove(&head[i]);
    address_space::clear_region(head);
    address_space::release_region(head);
    --g.regions;
}

// A committed page for class `index`, cut into blocks that are all free;
// null when no region can be reserved or the commit fails.
PageDescriptor* take_page(int index) {
    if (!g.free_descriptors.first && !reserve_region()) return nullptr;
    PageDescriptor* d = g.free_descriptors.first;
    char* page = page_of(d);
    if (!d->accessible) {
        if (!address_space::commit(page, kPageSize)) return nullptr;
        d->accessible = 1;
    }
    g.free_descriptors.remove(d);
    PageDescriptor* head = region_head_of(d);
    if (head->region_pages_in_use++ == 0) g.cached_region = nullptr;
    ++g.committed_pages;

    const std::size_t size = class_size(index);
    char* last = page + kPageSize - size;
    for (char* block = page; block < last; block += size)
        *reinterpret_cast<void**>(block) = block + size;
    *reinterpret_cast<void**>(last) = nullptr;
    d->free_blocks = page;
    d->in_use = 0;
    d->size_class = static_cast<std::uint8_t>(index);
    return d;
}

// A page with a free block for a class that has none in its pages in use:
// the cached empty page, else a new one. Null when there is neither.
[[gnu::noinline]] PageDescriptor* refill(int index) {
    SizeClass& size_class = g.classes[index];
    PageDescriptor* d = size_class.empty.first;
    if (d)
        size_class.empty.remove(d);
    else if (!(d = take_page(index)))
        return nullptr;
    size_class.pages.push_front(d);
    return d;
}

// The page leaves its class: decommitted, its descriptor free again. A region
// left with no page in use becomes the cached empty region, and the region
// cached before it is released.
void retire_page(PageDescriptor* d) {
    address_space::decommit(page_of(d), kPageSize);
    d->free_blocks = nullptr;
    d->size_class = kNoClass;
    g.free_descriptors.push_front(d);
    --g.committed_pages;
    PageDescriptor* head = region_head_of(d);
    if (--head->region_pages_in_use == 0) {
        PageDescriptor* before = g.cached_region;
        g.cached_region = head;
        if (before) release_region(before);
    }
}

// The page becomes its class's cached empty page; the page cached before is
// retired.
[[gnu::noinline]] void page_emptied(SizeClass& size_class, PageDescriptor* d) {
    size_class.empty.push_front(d);
    if (size_class.empty.count > kCachedPagesPerClass) {
        PageDescriptor* before = size_class.empty.last;
        size_class.empty.remove(before);
        retire_page(before);
    }
}

void free_class_block(void* block) {
    PageDescriptor* d = descriptor_of(block);
    if (d->in_use == 0) return;
    // Pages are page-aligned, so the block's offset in its page is a
    // multiple of the class size exactly when its address is.
    if (address_of(block) & (class_size(d->size_class) - 1)) return;
    SizeClass& size_class = g.classes[d->size_class];
    const bool was_full = !d->free_blocks;
    *static_cast<void**>(block) = d->free_blocks;
    d->free_blocks = block;
    if (--d->in_use == 0) {
        if (!was_full) size_class.pages.remove(d);
        page_emptied(size_class, d);
    } else if (was_full) {
        size_class.pages.push_front(d);
    }
}

}  // namespace

bool start() {
    return g.regions > 0 || reserve_region();
}

void* allocate(std::size_t n) {
    if (n > kLargestClass) [[unlikely]]
        return heap::allocate(n);
    const int index = class_index(n);
    SizeClass& size_class = g.classes[index];
    PageDescriptor* d = size_class.pages.first;
    if (!d) [[unlikely]] {
        d = refill(index);
        if (!d) return heap::allocate(n);
    }
    void* block = d->free_blocks;
    d->free_blocks = *static_cast<void**>(block);
    ++d->in_use;
    if (!d->free_blocks) size_class.pages.remove(d);  // now full
    return block;
}

void free(void* block) {
    if (!block) return;
    if (address_space::in_region(block))
        free_class_block(block);
    else
        heap::free(block);
}

void* resize(void* block, std::size_t n) {
    if (!block) return n ? allocate(n) : nullptr;
    if (n == 0) {
        free(block);
        return nullptr;
    }
    if (address_space::in_region(block)) {
        PageDescriptor* d = descriptor_of(block);
        // No block in use on the page: nothing there to keep or copy.
        if (d->in_use == 0) return nullptr;
        const std::size_t size = class_size(d->size_class);
        if (address_of(block) & (size - 1)) return nullptr;
        if ((n <= kSmallestClass && size <= kSmallestClass) || (size >= n && size / 4 < n))
            return block;
        void* moved = allocate(n);
        std::memcpy(moved, block, std::min(n, size));
        free_class_block(block);
        return moved;
    }
    if (n > kHeapResizeLimit) return heap::resize(block, n);
    const std::size_t size = heap::size_of(block);
    if (!size) exit_out_of_memory();
    void* moved = allocate(n);
    std::memcpy(moved, block, std::min(n, size));
    heap::free(block);
    return moved;
}

bool owns(const void* address) {
    return address_space::in_region(address);
}

BlockInfo describe(const void* block) {
    if (address_space::in_region(block)) {
        const PageDescriptor* d = descriptor_of(block);
        std::size_t size = d->size_class == kNoClass ? 0 : class_size(d->size_class);
        return {BlockKind::size_class, size};
    }
    if (std::size_t size = heap::size_of(block)) return {BlockKind::heap, size};
    return {};
}

PageInfo describe_page(const void* address) {
    if (!address_space::in_region(address)) return {};
    if (page_number_of(address) < static_cast<std::size_t>(kHeadPages))
        return {PageState::head, 0, 0};
    const PageDescriptor* d = descriptor_of(address);
    if (d->size_class == kNoClass) return {PageState::uncommitted, 0, 0};
    PageState state = d->in_use ? PageState::in_use : PageState::cached_empty;
    return {state, class_size(d->size_class), d->in_use};
}

Statistics statistics() {
    return {g.regions, g.cached_region != nullptr, g.committed_pages, heap::block_count()};
}

}  // namespace kv::memory::manager
