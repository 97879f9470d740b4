/*
 * Serves blocks from the C library with a 16-byte head in front of each, so the pointer handed out
 * lies 16 bytes past the one malloc returned. Allocating and resizing stamp the head with the
 * rounded size and a tag made from the block's address. Resizing and freeing first ask size_of,
 * which compares that tag, and act only on a match.
 */
#include "process/private_heap.h"

#include <cstdint>
#include <cstdlib>

#include "process/exit.h"
#include "process/memory_manager.h"

namespace kv::memory::heap {

namespace {

struct alignas(16) BlockHead {
    std::size_t size;
    std::uintptr_t tag;
};
static_assert(sizeof(BlockHead) == 16);

constexpr std::uintptr_t kTagSeed = 0x4b76486561704b76u;

std::size_t live_blocks = 0;

std::uintptr_t tag_of(const void* block) {
    return reinterpret_cast<std::uintptr_t>(block) ^ kTagSeed;
}

BlockHead* head_of(const void* block) {
    return reinterpret_cast<BlockHead*>(const_cast<char*>(static_cast<const char*>(block))) - 1;
}

// The rounded size, or 0 when rounding (with the head) would overflow.
std::size_t rounded(std::size_t n) {
    if (n == 0) n = 1;
    if (n > SIZE_MAX - manager::kHeapGranule - sizeof(BlockHead)) return 0;
    // The mask needs a power-of-two granule: 1 and 256 give 256, 257 gives 512.
    return (n + manager::kHeapGranule - 1) & ~(manager::kHeapGranule - 1);
}

// Runs after a realloc too, because a moved block has a new address and so needs a new tag.
void* stamp(void* raw, std::size_t size) {
    BlockHead* head = static_cast<BlockHead*>(raw);
    void* block = head + 1;
    head->size = size;
    head->tag = tag_of(block);
    return block;
}

}  // namespace

void* allocate(std::size_t n) {
    std::size_t size = rounded(n);
    void* raw = size ? std::malloc(sizeof(BlockHead) + size) : nullptr;
    if (!raw) exit_out_of_memory();
    ++live_blocks;
    return stamp(raw, size);
}

void* resize(void* block, std::size_t n) {
    // Null ends the program here as well, since size_of gives 0 for it.
    if (!size_of(block)) exit_out_of_memory();
    std::size_t size = rounded(n);
    BlockHead* head = head_of(block);
    head->tag = 0;  // a stale copy of the old address is no block of ours
    void* raw = size ? std::realloc(head, sizeof(BlockHead) + size) : nullptr;
    if (!raw) exit_out_of_memory();
    return stamp(raw, size);
}

void free(void* block) {
    if (!size_of(block)) return;
    BlockHead* head = head_of(block);
    head->tag = 0;
    --live_blocks;
    std::free(head);
}

std::size_t size_of(const void* block) {
    if (!block) return 0;
    // Reads the 16 bytes before the block, so they must be readable even for a foreign pointer.
    const BlockHead* head = head_of(block);
    return head->tag == tag_of(block) ? head->size : 0;
}

std::size_t block_count() {
    return live_blocks;
}

}  // namespace kv::memory::heap
