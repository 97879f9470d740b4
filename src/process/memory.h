#pragma once
// The runtime's one allocation interface. A block is never null after
// allocate: exhaustion ends the program with the out-of-memory exit (253).
// Behind it is the memory manager (memory_manager.h); C++ allocation of our
// code reaches the manager through the replaced operators (new_delete.cpp).
#include <cstddef>

namespace kv::memory {

// Starts the manager; false when it cannot (start-up then exits with 253).
bool start();
// n below 1 counts as 1.
void* allocate(std::size_t n);
// No block: allocate n when n > 0. n == 0: free the block, result null.
void* resize(void* block, std::size_t n);
// A null block is ignored.
void free(void* block);

}  // namespace kv::memory
