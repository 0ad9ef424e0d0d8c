// Replaces the C heap's entry points (and so operator new, which takes its memory from malloc)
// with ones that count, for the heap-use tests of this program. Only allocations made on the
// main thread are counted: the mixer's and the graphics driver's own threads allocate as they
// please.
#include "alloc/counting_allocator.hpp"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

#include <unistd.h>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
// Set by the linker: where this program's code begins and ends.
extern const char __executable_start;
extern const char etext;
}

namespace {

std::atomic<size_t> g_allocations{0};
std::atomic<size_t> g_own{0};
// 1 on the main thread (the one the tests run on), 0 elsewhere, -1 until known.
thread_local int t_main = -1;

// This program's own code (the game, the engine, operator new), as the linker lays it out.
bool InThisProgram(const void* address) {
    const char* a = static_cast<const char*>(address);
    return a >= &__executable_start && a < &etext;
}

// Inlined into each entry point, so the return address is the caller's.
#define COUNT()                                                    \
    do {                                                           \
        if (t_main < 0) t_main = gettid() == getpid() ? 1 : 0;     \
        if (t_main == 1) {                                         \
            g_allocations.fetch_add(1, std::memory_order_relaxed); \
            if (InThisProgram(__builtin_return_address(0))) {      \
                g_own.fetch_add(1, std::memory_order_relaxed);     \
            }                                                      \
        }                                                          \
    } while (false)

}  // namespace

extern "C" {

void* malloc(size_t size) {
    COUNT();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    COUNT();
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
    COUNT();
    return __libc_realloc(p, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    COUNT();
    return __libc_memalign(alignment, size);
}
void* memalign(size_t alignment, size_t size) {
    COUNT();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    COUNT();
    void* p = __libc_memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}

}  // extern "C"

namespace {

void* Allocate(std::size_t size, std::size_t alignment = 0) {
    if (size == 0) size = 1;
    void* p = alignment > alignof(std::max_align_t) ? aligned_alloc(alignment, size) : malloc(size);
    if (!p) throw std::bad_alloc();
    return p;
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t a) {
    return Allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return Allocate(size, static_cast<std::size_t>(a));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

size_t AllocationCount() {
    return g_allocations.load(std::memory_order_relaxed);
}

size_t OwnAllocationCount() {
    return g_own.load(std::memory_order_relaxed);
}
