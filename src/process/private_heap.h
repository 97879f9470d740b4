#pragma once
// The manager's private heap: blocks above the largest size class, and the
// blocks that a size class could not serve. Built on the C library's
// allocator; every block carries a 16-byte head with its size (a multiple of
// 256) and a tag derived from its address, so that the heap knows its own
// block sizes and recognises a block that is not one of its own.
#include <cstddef>

namespace kv::memory::heap {

// n rounded up to a multiple of 256; exhaustion ends the program.
void* allocate(std::size_t n);
// Resizes to n rounded up to 256; exhaustion ends the program. A block that
// is not the heap's own ends it too (the size query fails).
void* resize(void* block, std::size_t n);
// A block that is not the heap's own is ignored.
void free(void* block);
// The block's size, or 0 when it is not a block of the heap.
std::size_t size_of(const void* block);
// Live blocks.
std::size_t block_count();

}  // namespace kv::memory::heap
