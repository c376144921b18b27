#include "MallocPeak.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace {

// Signed: a block from before the counting began may be freed during it.
std::atomic<std::int64_t> live{0};
std::atomic<std::int64_t> peak{0};

void Count(std::size_t size)
{
    const auto held = std::int64_t(size);
    const std::int64_t now = live.fetch_add(held, std::memory_order_relaxed) + held;
    std::int64_t high = peak.load(std::memory_order_relaxed);
    while (now > high && !peak.compare_exchange_weak(high, now, std::memory_order_relaxed)) {
    }
}

} // namespace

namespace mallocs {

std::size_t Live() { return std::size_t(live.load(std::memory_order_relaxed)); }
std::size_t Peak() { return std::size_t(peak.load(std::memory_order_relaxed)); }
void ResetPeak() { peak.store(live.load(std::memory_order_relaxed), std::memory_order_relaxed); }

} // namespace mallocs

#if defined(__SANITIZE_ADDRESS__)

// AddressSanitizer owns malloc in such a build, and tells of every block through these hooks.
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                              void (*)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void*);
}

namespace {

void OnMalloc(const volatile void*, std::size_t size) { Count(size); }
void OnFree(const volatile void* p)
{
    live.fetch_sub(std::int64_t(__sanitizer_get_allocated_size(p)), std::memory_order_relaxed);
}
[[maybe_unused]] const int hooked = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);

} // namespace

#else

// glibc's own allocator, under the names it keeps for those who replace the public ones.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {

void* Held(void* p)
{
    if (p)
        Count(malloc_usable_size(p));
    return p;
}

void Released(void* p)
{
    if (p)
        live.fetch_sub(std::int64_t(malloc_usable_size(p)), std::memory_order_relaxed);
}

} // namespace

extern "C" {

void* malloc(std::size_t size) { return Held(__libc_malloc(size)); }
void* calloc(std::size_t count, std::size_t size) { return Held(__libc_calloc(count, size)); }
void free(void* p)
{
    Released(p);
    __libc_free(p);
}
void* realloc(void* p, std::size_t size)
{
    const std::size_t before = p ? malloc_usable_size(p) : 0;
    void* moved = __libc_realloc(p, size);
    if (!moved && size != 0)
        return nullptr; // the old block stays held
    live.fetch_sub(std::int64_t(before), std::memory_order_relaxed);
    return Held(moved);
}
void* reallocarray(void* p, std::size_t count, std::size_t size)
{
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(p, bytes);
}
void* memalign(std::size_t alignment, std::size_t size) { return Held(__libc_memalign(alignment, size)); }
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, std::size_t alignment, std::size_t size)
{
    void* p = memalign(alignment, size);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(std::size_t size) { return memalign(4096, size); }

} // extern "C"

#endif
