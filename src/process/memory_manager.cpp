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

// One descriptor per page of a region, found without search at the region
// base plus 32 × the page number. A span (the pages a class cuts into
// blocks) is described by the descriptor of its first page; the descriptors
// of its other pages only say how far back that one is. Descriptors 0 and 1
// describe the head pages themselves: they never have a block in use, so a
// free there is ignored. Descriptor 0 also carries the region head, its
// count of spans in use.
struct PageDescriptor {
    // Links in one of the class's lists (spans in use with a free block,
    // empty spans kept), or in a list of free spans when no class owns the
    // span. A full span is in no list.
    PageDescriptor* prev;
    PageDescriptor* next;
    void* free_blocks;  // linked through each free block's first word
    std::uint16_t in_use;
    std::uint8_t size_class;
    std::uint8_t resident;  // a free span whose memory is still resident
    std::uint8_t span_back;   // pages back to the span's first page
    std::uint8_t span_pages;  // the span's length, on its first page
    std::uint16_t region_spans_in_use;  // descriptor 0 only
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
    void push_back(PageDescriptor* d) {
        d->next = nullptr;
        d->prev = last;
        (last ? last->next : first) = d;
        last = d;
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
    PageList spans;  // spans with blocks in use and at least one free block
    PageList empty;  // empty spans kept cut into blocks (newest first)
};

// Span lengths: 1, 2, 4 or 8 pages, one free list each.
constexpr int kSpanKinds = 4;

struct ManagerState {
    SizeClass classes[kClassCount];
    // Free spans over all regions, per length: resident ones at the front,
    // given back ones at the back.
    PageList free_spans[kSpanKinds];
    // Regions with no span in use, through the links of their descriptor 0,
    // oldest first.
    PageList empty_regions;
    // The region whose pages past `fresh_page` were never part of a span.
    PageDescriptor* fresh_region;
    int fresh_page;
    int regions;
    int class_pages;              // pages of spans owned by classes
    int peak_class_pages;         // the most there ever were
    std::size_t kept_bytes;       // bytes of the empty spans that classes keep
    std::size_t resident_free;    // bytes of free spans still resident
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

// The descriptor of the span that holds `p` (of the page itself outside spans).
PageDescriptor* span_of(const void* p) {
    PageDescriptor* d = descriptor_of(p);
    return d - d->span_back;
}

int page_index_of(const PageDescriptor* d) {
    return static_cast<int>(address_of(d) & (kRegionSize - 1)) /
           static_cast<int>(sizeof(PageDescriptor));
}

char* page_of(PageDescriptor* d) {
    const std::uintptr_t base = address_of(d) & ~(kRegionSize - 1);
    return reinterpret_cast<char*>(base + static_cast<std::size_t>(page_index_of(d)) * kPageSize);
}

int class_index(std::size_t n) {
    // 1 ... 8 → 0, 9 ... 16 → 1, ..., 2049 ... 4096 → 9; 0 counts as 1.
    return std::bit_width((n - (n != 0)) | 7) - 3;
}

std::size_t class_size(int index) {
    return kSmallestClass << index;
}

// Pages per span of a class: one page up to 512 bytes, and for the larger
// classes as many as hold 8 blocks, so that no class spends a page (and a
// page fault) on every block.
int span_kind(int index) {
    return index <= 6 ? 0 : index - 6;
}
int pages_of_kind(int kind) {
    return 1 << kind;
}
std::size_t span_bytes(const PageDescriptor* d) {
    return static_cast<std::size_t>(d->span_pages) * kPageSize;
}

void make_span(PageDescriptor* d, int pages) {
    d->span_pages = static_cast<std::uint8_t>(pages);
    d->span_back = 0;
    d->size_class = kNoClass;
    d->in_use = 0;
    for (int i = 1; i < pages; ++i) {
        d[i].span_back = static_cast<std::uint8_t>(i);
        d[i].span_pages = 0;
        d[i].size_class = kNoClass;
        d[i].in_use = 0;
    }
}

void release_region(PageDescriptor* head);

// A new region: committed whole (address space only: the system supplies a
// page when it is first touched), its megabyte marked; its pages become
// spans as the classes need them. It is an empty region until one of its
// spans is taken.
bool reserve_region() {
    void* base = address_space::reserve_region();
    if (!base) return false;
    if (!address_space::commit(base, kRegionSize) || !address_space::mark_region(base)) {
        address_space::release_region(base);
        return false;
    }
    PageDescriptor* head = static_cast<PageDescriptor*>(base);
    for (int i = 0; i < kPagesPerRegion; ++i) {
        head[i].size_class = kNoClass;
        head[i].span_back = 0;
        head[i].span_pages = 0;
    }
    g.fresh_region = head;
    g.fresh_page = kHeadPages;
    g.empty_regions.push_back(head);
    ++g.regions;
    return true;
}

void release_region(PageDescriptor* head) {
    for (int i = kHeadPages; i < kPagesPerRegion;) {
        PageDescriptor* d = head + i;
        if (!d->span_pages) break;  // the fresh pages: never part of a span
        g.free_spans[std::countr_zero(unsigned{d->span_pages})].remove(d);
        if (d->resident) g.resident_free -= span_bytes(d);
        i += d->span_pages;
    }
    if (g.fresh_region == head) g.fresh_region = nullptr;
    g.empty_regions.remove(head);
    address_space::clear_region(head);
    address_space::release_region(head);
    --g.regions;
}

void add_free_page(PageDescriptor* d) {
    make_span(d, 1);
    d->resident = 0;
    g.free_spans[0].push_back(d);
}

// A span carved from the fresh pages of the newest region, at the span's
// alignment (pages skipped to align become one-page spans). Null when the
// region has no room left; its remaining pages then become one-page spans.
PageDescriptor* carve_fresh(int kind) {
    if (!g.fresh_region) return nullptr;
    const int pages = pages_of_kind(kind);
    const int at = (g.fresh_page + pages - 1) & ~(pages - 1);
    const bool fits = at + pages <= kPagesPerRegion;
    for (const int end = fits ? at : kPagesPerRegion; g.fresh_page < end; ++g.fresh_page)
        add_free_page(g.fresh_region + g.fresh_page);
    if (!fits) {
        g.fresh_region = nullptr;
        return nullptr;
    }
    PageDescriptor* d = g.fresh_region + at;
    g.fresh_page = at + pages;
    make_span(d, pages);
    d->resident = 0;
    return d;
}

// A span for class `index`, cut into blocks that are all free: a free span
// of its length, else fresh pages, else a new region. Null when no region
// can be reserved.
PageDescriptor* take_span(int index) {
    const int kind = span_kind(index);
    PageList& free_list = g.free_spans[kind];
    PageDescriptor* d = nullptr;
    for (;;) {
        if ((d = free_list.first)) {
            free_list.remove(d);
            if (d->resident) g.resident_free -= span_bytes(d);
            break;
        }
        if ((d = carve_fresh(kind))) break;
        if (g.fresh_region) continue;
        if (!reserve_region()) {
            // Address space may be short: give back the empty regions, once.
            if (!g.empty_regions.count) return nullptr;
            while (g.empty_regions.first)
                release_region(g.empty_regions.first);
            if (!reserve_region()) return nullptr;
        }
    }
    d->resident = 0;
    PageDescriptor* head = region_head_of(d);
    if (head->region_spans_in_use++ == 0) g.empty_regions.remove(head);
    g.class_pages += d->span_pages;
    g.peak_class_pages = std::max(g.peak_class_pages, g.class_pages);

    char* span = page_of(d);
    const std::size_t size = class_size(index);
    char* last = span + span_bytes(d) - size;
    for (char* block = span; block < last; block += size)
        *reinterpret_cast<void**>(block) = block + size;
    *reinterpret_cast<void**>(last) = nullptr;
    d->free_blocks = span;
    d->in_use = 0;
    d->size_class = static_cast<std::uint8_t>(index);
    for (int i = 1; i < d->span_pages; ++i)
        d[i].size_class = static_cast<std::uint8_t>(index);
    return d;
}

// A span with a free block for a class that has none in its spans in use:
// an empty span it kept, else a new one. Null when there is neither.
[[gnu::noinline]] PageDescriptor* refill(int index) {
    SizeClass& size_class = g.classes[index];
    PageDescriptor* d = size_class.empty.first;
    if (d) {
        size_class.empty.remove(d);
        g.kept_bytes -= span_bytes(d);
    } else if (!(d = take_span(index))) {
        return nullptr;
    }
    size_class.spans.push_front(d);
    return d;
}

// Free spans may stay resident up to the larger of the fixed limit and the
// most memory the classes ever held, so a program that fills and empties its
// memory again and again keeps it, and one whose use shrinks gives back the
// rest.
std::size_t resident_limit() {
    return std::max(kResidentFreeLimit, static_cast<std::size_t>(g.peak_class_pages) * kPageSize);
}

// Past the limit, memory goes back to the system until no more than half the
// limit stays resident, so that the next spans emptied and filled cost no
// system call: first whole empty regions (the newest one stays), then free
// spans, newest first. Spans freed one after another usually lie side by
// side, so neighbouring spans go back in one call.
void trim_resident() {
    const std::size_t target = resident_limit() / 2;
    while (g.resident_free > target && g.empty_regions.count > 1)
        release_region(g.empty_regions.first);
    char* run = nullptr;
    std::size_t run_bytes = 0;
    for (int kind = kSpanKinds - 1; kind >= 0 && g.resident_free > target; --kind) {
        PageList& list = g.free_spans[kind];
        while (g.resident_free > target && list.first && list.first->resident) {
            PageDescriptor* d = list.first;
            list.remove(d);
            char* span = page_of(d);
            const std::size_t bytes = span_bytes(d);
            if (run && span == run + run_bytes) {
                run_bytes += bytes;
            } else if (run && span + bytes == run) {
                run = span;
                run_bytes += bytes;
            } else {
                if (run) address_space::decommit(run, run_bytes);
                run = span;
                run_bytes = bytes;
            }
            d->resident = 0;
            g.resident_free -= bytes;
            list.push_back(d);
        }
    }
    if (run) address_space::decommit(run, run_bytes);
}

// The span leaves its class and joins the free spans of its length, still
// resident. A region left with no span in use joins the empty regions.
void retire_span(PageDescriptor* d) {
    d->free_blocks = nullptr;
    d->size_class = kNoClass;
    for (int i = 1; i < d->span_pages; ++i)
        d[i].size_class = kNoClass;
    g.class_pages -= d->span_pages;
    d->resident = 1;
    g.resident_free += span_bytes(d);
    g.free_spans[std::countr_zero(unsigned{d->span_pages})].push_front(d);
    PageDescriptor* head = region_head_of(d);
    if (--head->region_spans_in_use == 0) g.empty_regions.push_back(head);
    if (g.resident_free > resident_limit()) trim_resident();
}

// The span becomes one of the empty spans its class keeps; past the class's
// count or the byte budget of all classes, the oldest kept span of the class
// is retired.
[[gnu::noinline]] void span_emptied(SizeClass& size_class, PageDescriptor* d) {
    size_class.empty.push_front(d);
    g.kept_bytes += span_bytes(d);
    while (size_class.empty.count > kKeptSpansPerClass ||
           (g.kept_bytes > kKeptBytes && size_class.empty.count > 1)) {
        PageDescriptor* oldest = size_class.empty.last;
        size_class.empty.remove(oldest);
        g.kept_bytes -= span_bytes(oldest);
        retire_span(oldest);
    }
}

void free_class_block(void* block) {
    PageDescriptor* d = span_of(block);
    if (d->in_use == 0) return;
    // Spans are page-aligned, so the block's offset in its span is a
    // multiple of the class size exactly when its address is.
    if (address_of(block) & (class_size(d->size_class) - 1)) return;
    SizeClass& size_class = g.classes[d->size_class];
    const bool was_full = !d->free_blocks;
    *static_cast<void**>(block) = d->free_blocks;
    d->free_blocks = block;
    if (--d->in_use == 0) {
        if (!was_full) size_class.spans.remove(d);
        span_emptied(size_class, d);
    } else if (was_full) {
        size_class.spans.push_front(d);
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
    PageDescriptor* d = size_class.spans.first;
    if (!d) [[unlikely]] {
        d = refill(index);
        if (!d) return heap::allocate(n);
    }
    void* block = d->free_blocks;
    d->free_blocks = *static_cast<void**>(block);
    ++d->in_use;
    if (!d->free_blocks) size_class.spans.remove(d);  // now full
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
        PageDescriptor* d = span_of(block);
        // No block in use in the span: nothing there to keep or copy.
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
        const PageDescriptor* d = span_of(block);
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
    const PageDescriptor* d = span_of(address);
    if (d->size_class == kNoClass) {
        const bool resident = d->span_pages && d->resident;
        return {resident ? PageState::free_resident : PageState::uncommitted, 0, 0};
    }
    PageState state = d->in_use ? PageState::in_use : PageState::cached_empty;
    return {state, class_size(d->size_class), d->in_use};
}

Statistics statistics() {
    Statistics s;
    s.regions = g.regions;
    s.empty_regions = g.empty_regions.count;
    s.resident_limit = resident_limit();
    s.committed_pages = g.class_pages;
    s.kept_bytes = g.kept_bytes;
    s.resident_free_bytes = g.resident_free;
    s.heap_blocks = heap::block_count();
    return s;
}

}  // namespace kv::memory::manager
