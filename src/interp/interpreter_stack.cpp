#include "interp/interpreter_stack.h"

#include <sys/mman.h>
#include <sys/resource.h>
#if !defined(__x86_64__)
#include <ucontext.h>
#endif
#include <unistd.h>

#include <vector>

#include "core/exec.h"
#include "interp/compiler.h"

#if defined(__SANITIZE_ADDRESS__) || defined(KOVRA_SANITIZE)
#include <sanitizer/common_interface_defs.h>
#define KOVRA_FIBER_ANNOTATIONS 1
#endif

namespace kv {

namespace {

struct Region {
    uint8_t* base = nullptr;  // the guard page; the stack lies above it
    size_t size = 0;          // the stack, without the guard page
};

Region region;
void (*entry)() = nullptr;
#ifdef KOVRA_FIBER_ANNOTATIONS
const void* caller_stack_bottom = nullptr;
size_t caller_stack_size = 0;
#endif
size_t peak = 0;

size_t page_size() {
    static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

bool map_region() {
    if (region.base) return true;
    const size_t page = page_size();
    const size_t size = (interpreter_stack_bytes() + page - 1) / page * page;
    void* p = mmap(nullptr, size + page, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (p == MAP_FAILED) return false;
    // A fault below the stack's end stays a fault instead of landing in
    // whatever lies beneath.
    mprotect(p, page, PROT_NONE);
    region.base = static_cast<uint8_t*>(p);
    region.size = size;
    return true;
}

// The stack in use: the touched pages, counted from the top.
size_t used_bytes() {
    const size_t page = page_size();
    const size_t pages = region.size / page;
    std::vector<unsigned char> resident(pages);
    if (mincore(region.base + page, region.size, resident.data()) != 0) return 0;
    for (size_t i = 0; i < pages; ++i)
        if (resident[i] & 1) return (pages - i) * page;
    return 0;
}

void start_on_stack() {
#ifdef KOVRA_FIBER_ANNOTATIONS
    __sanitizer_finish_switch_fiber(nullptr, &caller_stack_bottom, &caller_stack_size);
#endif
    entry();
#ifdef KOVRA_FIBER_ANNOTATIONS
    // Back for good: this stack's fake frames are released.
    __sanitizer_start_switch_fiber(nullptr, caller_stack_bottom, caller_stack_size);
#endif
}

#if defined(__x86_64__)
// Calls start_on_stack with the stack pointer at `top` (16-byte aligned) and
// puts the caller's stack pointer back afterwards. Every register a call may
// change is declared changed.
void call_on_stack(uint8_t* top) {
    asm volatile(
        "mov %%rsp, %%rbx\n\t"
        "mov %0, %%rsp\n\t"
        "call *%1\n\t"
        "mov %%rbx, %%rsp\n\t"
        :
        : "r"(top), "r"(start_on_stack)
        : "rbx", "rax", "rcx", "rdx", "rsi", "rdi", "r8", "r9", "r10", "r11", "xmm0", "xmm1",
          "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "xmm12",
          "xmm13", "xmm14", "xmm15", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)",
          "st(7)", "cc", "memory");
}
#else
ucontext_t caller_context;
ucontext_t stack_context;

void call_on_stack(uint8_t* top) {
    getcontext(&stack_context);
    stack_context.uc_stack.ss_sp = region.base + page_size();
    stack_context.uc_stack.ss_size = static_cast<size_t>(top - (region.base + page_size()));
    stack_context.uc_link = &caller_context;
    makecontext(&stack_context, start_on_stack, 0);
    swapcontext(&caller_context, &stack_context);
}
#endif

// Without a stack of our own: the current stack's limit, as far as it is known.
uintptr_t floor_of_current_stack() {
    struct rlimit limit;
    if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
    const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    const size_t room = static_cast<size_t>(limit.rlim_cur);
    const size_t keep = body_reserve_bytes();
    // Only the part still free below here counts; a small limit leaves no room.
    if (room <= keep || here < room) return here;
    return here - room + keep;
}

}  // namespace

size_t body_reserve_bytes() {
    return 4 * static_cast<size_t>(kMaxCompileDepth) * kStackPerLevel;
}

size_t interpreter_stack_bytes() {
    const size_t body = static_cast<size_t>(kMaxCompileDepth) * kStackPerLevel + kStackPerCall;
    return static_cast<size_t>(kCallDepthBudget + 1) * body + body_reserve_bytes();
}

void run_on_interpreter_stack(void (*fn)()) {
    peak = 0;
    if (!map_region()) {
        const uintptr_t saved = g_stack_floor;
        g_stack_floor = floor_of_current_stack();
        fn();
        g_stack_floor = saved;
        return;
    }
    entry = fn;
    uint8_t* bottom = region.base + page_size();
    uint8_t* top = bottom + region.size;  // page-aligned, so 16-byte aligned too
    const uintptr_t saved = g_stack_floor;
    g_stack_floor = reinterpret_cast<uintptr_t>(bottom) + body_reserve_bytes();
#ifdef KOVRA_FIBER_ANNOTATIONS
    void* fake_stack = nullptr;
    __sanitizer_start_switch_fiber(&fake_stack, bottom, region.size);
#endif
    call_on_stack(top);
#ifdef KOVRA_FIBER_ANNOTATIONS
    __sanitizer_finish_switch_fiber(fake_stack, nullptr, nullptr);
#endif
    g_stack_floor = saved;
    peak = used_bytes();
    // The pages go back to the system; the mapping stays for the next run.
    madvise(region.base + page_size(), region.size, MADV_DONTNEED);
}

size_t interpreter_stack_peak() {
    return peak;
}

}  // namespace kv
