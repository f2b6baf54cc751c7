#include "bench/game/CountingAllocator.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {

std::atomic<std::size_t> g_allocations{0};

void Count() {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

namespace GameBench {

std::size_t AllocationCount() {
    return g_allocations.load(std::memory_order_relaxed);
}

}  // namespace GameBench

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RICOCHET_BENCH_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define RICOCHET_BENCH_ASAN 1
#endif

#ifdef RICOCHET_BENCH_ASAN
// Under AddressSanitizer the sanitizer owns malloc; its hook sees every allocation.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
namespace {
const bool g_hooked = [] {
    __sanitizer_install_malloc_and_free_hooks([](const volatile void*, size_t) { Count(); },
                                              nullptr);
    return true;
}();
}  // namespace
#else
// glibc's own entry points, which the program's malloc family below forwards to: defining
// these in the program takes every caller's allocation (libstdc++'s operator new, Bullet,
// SDL, FreeType) through the counter.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t size) {
    Count();
    return __libc_malloc(size);
}
void* calloc(size_t n, size_t size) {
    Count();
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t size) {
    Count();
    return __libc_realloc(p, size);
}
void* memalign(size_t alignment, size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    return memalign(alignment, size);
}
void* valloc(size_t size) {
    return memalign(4096, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* p = memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void free(void* p) {
    __libc_free(p);
}
}
#endif
