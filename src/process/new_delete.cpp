// C++ allocation of the runtime's own code (containers, strings, new
// expressions) goes through the memory manager: the global operators new and
// delete are replaced here, for every program linked with the runtime. Code
// of libraries that allocates with new and releases with delete is served
// the same way, which is sound since both ends meet in the manager; blocks
// that libraries take from malloc stay with malloc and are released with
// free, never through the manager.
//
// A sanitizer build keeps the sanitizer's own operators (memory_routing.h).
#include "process/memory_routing.h"

#if !KOVRA_MEMORY_TO_C_LIBRARY

#include <cstdint>
#include <cstdlib>
#include <new>

#include "process/exit.h"
#include "process/memory.h"
#include "process/memory_manager.h"

namespace {

// Size classes are powers of two aligned to their size, and heap blocks to
// 16 bytes; a stricter alignment takes the class of at least that size, or
// beyond the classes the C library's aligned allocation.
void* allocate_aligned(std::size_t n, std::align_val_t alignment) {
    const std::size_t align = static_cast<std::size_t>(alignment);
    if (align <= 16) return kv::memory::allocate(n);
    const std::size_t need = n > align ? n : align;
    if (need <= kv::memory::manager::kLargestClass) {
        void* block = kv::memory::allocate(need);
        if ((reinterpret_cast<std::uintptr_t>(block) & (align - 1)) == 0) return block;
        kv::memory::free(block);  // the class had no page: a heap block
    }
    void* block = std::aligned_alloc(align, (n + align - 1) & ~(align - 1));
    if (!block) kv::exit_out_of_memory();
    return block;
}

void free_aligned(void* block, std::align_val_t alignment) {
    if (static_cast<std::size_t>(alignment) <= 16 || kv::memory::manager::owns(block))
        kv::memory::free(block);
    else
        std::free(block);
}

}  // namespace

void* operator new(std::size_t n) {
    return kv::memory::allocate(n);
}
void* operator new[](std::size_t n) {
    return kv::memory::allocate(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return kv::memory::allocate(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return kv::memory::allocate(n);
}
void* operator new(std::size_t n, std::align_val_t a) {
    return allocate_aligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return allocate_aligned(n, a);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate_aligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate_aligned(n, a);
}

void operator delete(void* p) noexcept {
    kv::memory::free(p);
}
void operator delete[](void* p) noexcept {
    kv::memory::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    kv::memory::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    kv::memory::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    kv::memory::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    kv::memory::free(p);
}
void operator delete(void* p, std::align_val_t a) noexcept {
    free_aligned(p, a);
}
void operator delete[](void* p, std::align_val_t a) noexcept {
    free_aligned(p, a);
}
void operator delete(void* p, std::size_t, std::align_val_t a) noexcept {
    free_aligned(p, a);
}
void operator delete[](void* p, std::size_t, std::align_val_t a) noexcept {
    free_aligned(p, a);
}
void operator delete(void* p, std::align_val_t a, const std::nothrow_t&) noexcept {
    free_aligned(p, a);
}
void operator delete[](void* p, std::align_val_t a, const std::nothrow_t&) noexcept {
    free_aligned(p, a);
}

#endif
