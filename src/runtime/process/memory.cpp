// Behind the interface, for now, the C library's allocator.
#include "runtime/process/memory.h"

#include <cstdlib>

#include "runtime/process/exit.h"

namespace kv::memory {

bool start() { return true; }

void* allocate(std::size_t n) {
    // malloc(0) may return null, which the next line would take for exhaustion.
    void* block = std::malloc(n ? n : 1);
    if (!block) exit_out_of_memory();
    return block;
}

void* resize(void* block, std::size_t n) {
    if (!block) return n ? allocate(n) : nullptr;
    // Handled before realloc, which may free the block and return null for size 0; that would look
    // like exhaustion below.
    if (!n) {
        std::free(block);
        return nullptr;
    }
    void* moved = std::realloc(block, n);
    if (!moved) exit_out_of_memory();
    return moved;
}

void free(void* block) { std::free(block); }

}  // namespace kv::memory
