// The memory manager, used directly (in every build: the sanitizer build only
// routes the runtime's interface elsewhere, the manager is the same).
#include "process/memory_manager.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "process/memory.h"
#include "process/memory_routing.h"

namespace mm = kv::memory::manager;
using mm::BlockKind;
using mm::PageState;

namespace {

std::uintptr_t address_of(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

bool resident(const void* page) {
    unsigned char vec = 0;
    void* aligned = reinterpret_cast<void*>(address_of(page) & ~(mm::kPageSize - 1));
    return mincore(aligned, mm::kPageSize, &vec) == 0 && (vec & 1);
}

TEST(MemoryManager, RequestsGoToTheSmallestClassOrTheHeap) {
    struct Case {
        std::size_t request;
        BlockKind kind;
        std::size_t size;
    };
    const Case cases[] = {
        {0, BlockKind::size_class, 8},       {1, BlockKind::size_class, 8},
        {8, BlockKind::size_class, 8},       {9, BlockKind::size_class, 16},
        {64, BlockKind::size_class, 64},     {65, BlockKind::size_class, 128},
        {2049, BlockKind::size_class, 4096}, {4096, BlockKind::size_class, 4096},
        {4097, BlockKind::heap, 4352},       {4352, BlockKind::heap, 4352},
        {4353, BlockKind::heap, 4608},       {100000, BlockKind::heap, 100096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        void* block = mm::allocate(c.request);
        ASSERT_NE(block, nullptr);
        mm::BlockInfo info = mm::describe(block);
        EXPECT_EQ(info.kind, c.kind);
        EXPECT_EQ(info.size, c.size);
        EXPECT_EQ(address_of(block) % (c.size < 16 ? c.size : 16), 0u);
        std::memset(block, 0xA5, info.size);  // the whole block is usable
        mm::free(block);
    }
}

TEST(MemoryManager, BlocksOfAClassAreDistinctAndKeepTheirContents) {
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < 1000; ++i) {
        auto* block = static_cast<unsigned char*>(mm::allocate(24));
        std::memset(block, i & 0xFF, 24);
        blocks.push_back(block);
    }
    for (int i = 0; i < 1000; i += 2)
        mm::free(blocks[i]);
    for (int i = 1; i < 1000; i += 2) {
        for (int k = 0; k < 24; ++k)
            ASSERT_EQ(blocks[i][k], i & 0xFF) << i;
        mm::free(blocks[i]);
    }
}

// Random allocations, resizes and frees across all classes and the heap:
// every block keeps its contents, and once all are freed the classes keep no
// more empty spans than their budget allows beyond what they held before.
TEST(MemoryManager, RandomUseKeepsContentsAndGivesPagesBack) {
    struct Live {
        unsigned char* block;
        std::size_t size;
        unsigned char fill;
    };
    auto intact = [](const Live& live) {
        for (std::size_t i = 0; i < live.size; ++i)
            if (live.block[i] != live.fill) return false;
        return true;
    };
    ASSERT_TRUE(mm::start());
    std::mt19937 random(12345);
    std::vector<Live> live;
    live.reserve(20000);  // the test's own blocks are taken before the counts
    const int committed_before = mm::statistics().committed_pages;
    const std::size_t heap_before = mm::statistics().heap_blocks;
    for (int step = 0; step < 20000; ++step) {
        const unsigned action = random() % 3;
        const std::size_t size = random() % 3 == 0 ? random() % 9000 : random() % 300;
        const auto fill = static_cast<unsigned char>(step);
        if (action == 0 || live.empty()) {
            auto* block = static_cast<unsigned char*>(mm::allocate(size));
            std::memset(block, fill, size);
            live.push_back({block, size, fill});
            continue;
        }
        const std::size_t at = random() % live.size();
        ASSERT_TRUE(intact(live[at])) << "step " << step;
        if (action == 1 && size > 0) {
            auto* block = static_cast<unsigned char*>(mm::resize(live[at].block, size));
            ASSERT_NE(block, nullptr);
            Live resized{block, std::min(size, live[at].size), live[at].fill};
            ASSERT_TRUE(intact(resized)) << "step " << step;
            std::memset(block, fill, size);
            live[at] = {block, size, fill};
        } else {
            mm::free(live[at].block);
            live[at] = live.back();
            live.pop_back();
        }
    }
    for (const Live& block : live) {
        ASSERT_TRUE(intact(block));
        mm::free(block.block);
    }
    const int allowance = static_cast<int>(mm::kKeptBytes / mm::kPageSize) +
                          mm::kClassCount * mm::kLargestSpanPages;
    EXPECT_LE(mm::statistics().committed_pages, committed_before + allowance);
    EXPECT_LE(mm::statistics().resident_free_bytes, mm::kResidentFreeLimit);
    EXPECT_EQ(mm::statistics().heap_blocks, heap_before);
}

TEST(MemoryManager, ResizeOfA64ByteBlock) {
    auto* block = static_cast<unsigned char*>(mm::allocate(64));
    ASSERT_EQ(mm::describe(block).size, 64u);
    for (int i = 0; i < 64; ++i)
        block[i] = static_cast<unsigned char>(i);
    // Sizes above a quarter of the class and not above it keep the block.
    for (std::size_t n = 17; n <= 64; ++n)
        EXPECT_EQ(mm::resize(block, n), block) << n;

    auto* smaller = static_cast<unsigned char*>(mm::resize(block, 16));
    ASSERT_NE(smaller, block);
    EXPECT_EQ(mm::describe(smaller).size, 16u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(smaller[i], i);

    auto* larger = static_cast<unsigned char*>(mm::resize(smaller, 65));
    EXPECT_EQ(mm::describe(larger).size, 128u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(larger[i], i);
    mm::free(larger);
}

TEST(MemoryManager, ResizeEdges) {
    EXPECT_EQ(mm::resize(nullptr, 0), nullptr);
    void* fresh = mm::resize(nullptr, 5);
    EXPECT_EQ(mm::describe(fresh).size, 8u);
    // The 8-byte class keeps every size up to 8, down to 1.
    for (std::size_t n = 1; n <= 8; ++n)
        EXPECT_EQ(mm::resize(fresh, n), fresh) << n;
    int before = mm::describe_page(fresh).blocks_in_use;
    EXPECT_EQ(mm::resize(fresh, 0), nullptr);  // frees the block
    EXPECT_EQ(mm::describe_page(fresh).blocks_in_use, before - 1);
}

TEST(MemoryManager, ResizeOfAHeapBlock) {
    auto* block = static_cast<unsigned char*>(mm::allocate(5000));
    for (int i = 0; i < 5000; ++i)
        block[i] = static_cast<unsigned char>(i * 7);

    block = static_cast<unsigned char*>(mm::resize(block, 10000));  // within the heap
    EXPECT_EQ(mm::describe(block).kind, BlockKind::heap);
    EXPECT_EQ(mm::describe(block).size, 10240u);
    block = static_cast<unsigned char*>(mm::resize(block, 2049));  // above 2048: stays
    EXPECT_EQ(mm::describe(block).kind, BlockKind::heap);
    EXPECT_EQ(mm::describe(block).size, 2304u);
    for (int i = 0; i < 2049; ++i)
        ASSERT_EQ(block[i], static_cast<unsigned char>(i * 7)) << i;

    block = static_cast<unsigned char*>(mm::resize(block, 2048));  // into a class
    EXPECT_EQ(mm::describe(block).kind, BlockKind::size_class);
    EXPECT_EQ(mm::describe(block).size, 2048u);
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ(block[i], static_cast<unsigned char>(i * 7)) << i;
    mm::free(block);
}

TEST(MemoryManager, InvalidFreesAndResizesAreIgnored) {
    auto* a = static_cast<char*>(mm::allocate(64));
    auto* b = static_cast<char*>(mm::allocate(64));
    ASSERT_EQ(mm::describe_page(a).state, PageState::in_use);
    const int in_use = mm::describe_page(a).blocks_in_use;

    mm::free(a + 8);  // not at a block boundary of the 64-byte class
    EXPECT_EQ(mm::describe_page(a).blocks_in_use, in_use);
    EXPECT_EQ(mm::resize(a + 8, 20), nullptr);
    EXPECT_EQ(mm::describe_page(a).blocks_in_use, in_use);
    void* next = mm::allocate(64);
    EXPECT_NE(next, a + 8);
    mm::free(next);

    // A span with no block in use: a second free of its block is ignored.
    // (Allocated until a block is the first of a new span.)
    std::vector<void*> taken;
    void* whole = nullptr;
    for (int i = 0; i < 9 && !whole; ++i) {
        void* block = mm::allocate(4096);
        if (mm::describe_page(block).blocks_in_use == 1)
            whole = block;
        else
            taken.push_back(block);
    }
    ASSERT_NE(whole, nullptr);
    mm::free(whole);
    ASSERT_EQ(mm::describe_page(whole).state, PageState::cached_empty);
    mm::free(whole);
    EXPECT_EQ(mm::describe_page(whole).blocks_in_use, 0);
    EXPECT_EQ(mm::resize(whole, 100), nullptr);
    void* first = mm::allocate(4096);
    void* second = mm::allocate(4096);
    EXPECT_NE(first, second);
    mm::free(first);
    mm::free(second);
    for (void* block : taken)
        mm::free(block);

    // The region's head pages hold no blocks.
    char* head = reinterpret_cast<char*>(address_of(a) & ~(mm::kRegionSize - 1));
    ASSERT_EQ(mm::describe_page(head).state, PageState::head);
    mm::free(head + 64);
    EXPECT_EQ(mm::resize(head + 64, 10), nullptr);

    // A block that is neither in a region nor of the heap.
    alignas(16) unsigned char foreign[64] = {};
    const std::size_t heap_blocks = mm::statistics().heap_blocks;
    mm::free(foreign + 32);
    EXPECT_EQ(mm::statistics().heap_blocks, heap_blocks);

    mm::free(a);
    mm::free(b);
}

// 4096-byte blocks come 8 to a span of 8 pages. Nothing below allocates
// between the steps whose states are read, so other users of the class
// cannot interfere.
TEST(MemoryManager, EmptySpansAreKeptThenRetiredStillResident) {
    ASSERT_TRUE(mm::start());
    constexpr int kSpans = mm::kKeptSpansPerClass + 2;
    std::vector<void*> blocks(8 * kSpans + 8);
    for (void*& block : blocks) {
        block = mm::allocate(4096);
        std::memset(block, 1, 4096);
    }
    for (void* block : blocks)
        mm::free(block);
    int kept = 0, retired = 0, other = 0;
    for (void* block : blocks) {
        const mm::PageInfo page = mm::describe_page(block);
        if (page.state == PageState::cached_empty && page.class_size == 4096)
            ++kept;
        else if (page.state == PageState::free_resident && resident(block))
            ++retired;
        else
            ++other;
    }
    // At most the kept spans' blocks stay with the class, and the spans it
    // retired keep their memory until the resident limit is passed.
    EXPECT_LE(kept, 8 * mm::kKeptSpansPerClass);
    EXPECT_GE(kept, 8);
    EXPECT_GE(retired, 8);
    EXPECT_EQ(other, 0);

    // A kept span serves the class's next block.
    void* again = mm::allocate(4096);
    EXPECT_EQ(mm::describe_page(again).state, PageState::in_use);
    EXPECT_EQ(mm::describe_page(again).class_size, 4096u);
    mm::free(again);
}

// Memory freed stays resident up to the limit (at least the most the classes
// ever held); memory freed beyond it goes back to the system, empty regions
// first, until half the limit is left.
TEST(MemoryManager, FreeMemoryIsGivenBackPastTheResidentLimit) {
    ASSERT_TRUE(mm::start());
    auto fill = [](std::size_t size, std::size_t bytes) {
        std::vector<void*> blocks(bytes / size);
        for (void*& block : blocks) {
            block = mm::allocate(size);
            std::memset(block, 1, size);
        }
        return blocks;
    };
    const std::size_t bytes = mm::statistics().resident_limit + (1u << 20);
    std::vector<void*> large = fill(4096, bytes);
    for (void* block : large)
        mm::free(block);
    const mm::Statistics first = mm::statistics();
    EXPECT_LE(first.resident_free_bytes, first.resident_limit);
    // Within the limit, freed memory stays: the regions too.
    EXPECT_GE(first.resident_free_bytes, bytes / 2);

    // As much again in a class of other spans: past the limit.
    std::vector<void*> small = fill(64, bytes);
    const int regions_full = mm::statistics().regions;
    for (void* block : small)
        mm::free(block);
    const mm::Statistics second = mm::statistics();
    EXPECT_LE(second.resident_free_bytes, second.resident_limit);
    EXPECT_LT(second.regions, regions_full);
    EXPECT_GE(second.empty_regions, 1);
    std::size_t given_back = 0;
    for (void* block : large)
        given_back += (!mm::owns(block) || !resident(block)) ? 4096 : 0;
    for (void* block : small)
        given_back += (!mm::owns(block) || !resident(block)) ? 64 : 0;
    EXPECT_GE(given_back, bytes / 2);
    EXPECT_LE(second.kept_bytes, mm::kKeptBytes + mm::kClassCount * mm::kLargestSpanPages * 4096);
}

TEST(MemoryManager, ExhaustionEndsTheProgramWithTheOutOfMemoryExit) {
#if KOVRA_MEMORY_TO_C_LIBRARY
    GTEST_SKIP() << "the sanitizer's own allocator stops the process on exhaustion";
#else
    // Class blocks (regions, then the heap, run out), heap blocks, and a size
    // no heap can give.
    for (std::size_t block_size : {std::size_t{1000}, std::size_t{100000}, SIZE_MAX}) {
        SCOPED_TRACE(block_size);
        int pipe_ends[2];
        ASSERT_EQ(pipe(pipe_ends), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            dup2(pipe_ends[1], STDERR_FILENO);
            close(pipe_ends[0]);
            alarm(30);
            long pages = 0;
            if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
                std::fclose(statm);
            }
            const rlim_t limit = static_cast<rlim_t>(pages) * 4096 + (64u << 20);
            rlimit rl{limit, limit};
            setrlimit(RLIMIT_AS, &rl);
            for (;;)
                static_cast<char*>(mm::allocate(block_size))[0] = 1;
        }
        close(pipe_ends[1]);
        std::string err;
        char buffer[512];
        for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
            err.append(buffer, static_cast<std::size_t>(n));
        close(pipe_ends[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 253);
        EXPECT_EQ(err,
                  "Insufficient Memory: Sorry, this program will be terminated due to the "
                  "insufficient memory!\n");
    }
#endif
}

#if !KOVRA_MEMORY_TO_C_LIBRARY
// Outside the sanitizer build, the runtime's interface and C++ allocation
// of our code are served by the manager.
TEST(MemoryManager, InterfaceAndOperatorNewUseTheManager) {
    void* block = kv::memory::allocate(0);
    EXPECT_EQ(mm::describe(block).kind, BlockKind::size_class);
    EXPECT_EQ(mm::describe(block).size, 8u);
    kv::memory::free(block);

    auto record = std::make_unique<char[]>(100);
    EXPECT_EQ(mm::describe(record.get()).size, 128u);
    std::string text(5000, 'x');
    EXPECT_EQ(mm::describe(text.data()).kind, BlockKind::heap);
    std::vector<int> numbers(10);
    EXPECT_EQ(mm::describe(numbers.data()).size, 64u);

    struct alignas(64) Line {
        char bytes[64];
    };
    auto line = std::make_unique<Line>();
    EXPECT_EQ(address_of(line.get()) % 64, 0u);
    EXPECT_TRUE(mm::owns(line.get()));
    struct alignas(8192) Wide {
        char bytes[100];
    };
    auto wide = std::make_unique<Wide>();
    EXPECT_EQ(address_of(wide.get()) % 8192, 0u);
}
#endif

}  // namespace
