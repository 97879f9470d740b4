// The runtime's allocation interface: the memory manager, or in a sanitizer
// build the C library (memory_routing.h).
#include "process/memory.h"

#include "process/memory_routing.h"

#if KOVRA_MEMORY_TO_C_LIBRARY
#include <cstdlib>

#include "process/exit.h"
#else
#include "process/memory_manager.h"
#endif

namespace kv::memory {

#if KOVRA_MEMORY_TO_C_LIBRARY

bool start() {
    return true;
}

void* allocate(std::size_t n) {
    // malloc(0) may return null, which the next line would take for exhaustion, so at least one
    // byte is requested.
    void* block = std::malloc(n ? n : 1);
    if (!block) exit_out_of_memory();
    return block;
}

void* resize(void* block, std::size_t n) {
    if (!block) return n ? allocate(n) : nullptr;
    // Handled before realloc, whose result for size 0 varies between libraries and could pass for
    // a failure.
    if (!n) {
        std::free(block);
        return nullptr;
    }
    void* moved = std::realloc(block, n);
    if (!moved) exit_out_of_memory();
    return moved;
}

void free(void* block) {
    std::free(block);
}

#else

bool start() {
    return manager::start();
}
void* allocate(std::size_t n) {
    return manager::allocate(n);
}
void* resize(void* block, std::size_t n) {
    // A size-class block stays in place while n fits it and exceeds a quarter of it: 1024 bytes
    // serve 257 to 1024.
    return manager::resize(block, n);
}
void free(void* block) {
    manager::free(block);
}

#endif

}  // namespace kv::memory
