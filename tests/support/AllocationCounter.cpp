#include "support/AllocationCounter.h"

#include <algorithm>
#include <cstdlib>
#include <new>

// Address- and ThreadSanitizer both own malloc; VELK_TEST_UNDER_ASAN stands for either.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define VELK_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define VELK_TEST_UNDER_ASAN 1
 #endif
#endif
#ifndef VELK_TEST_UNDER_ASAN
 #define VELK_TEST_UNDER_ASAN 0
#endif
// ThreadSanitizer's runtime defines operator new and delete itself; its allocator's hook counts them.
#if defined(__SANITIZE_THREAD__)
 #define VELK_TEST_UNDER_TSAN 1
#elif defined(__has_feature)
 #if __has_feature(thread_sanitizer)
  #define VELK_TEST_UNDER_TSAN 1
 #endif
#endif
#ifndef VELK_TEST_UNDER_TSAN
 #define VELK_TEST_UNDER_TSAN 0
#endif

namespace
{
// Initial-exec TLS in the executable is reached through the thread pointer: reading it never allocates,
// which matters inside malloc itself.
__attribute__ ((tls_model ("initial-exec"))) thread_local long long allocationCount = 0;
__attribute__ ((tls_model ("initial-exec"))) thread_local int openScopes = 0;
__attribute__ ((tls_model ("initial-exec"))) thread_local size_t largestBlock = 0;

inline void noteAllocation (size_t size) noexcept
{
    if (openScopes > 0)
    {
        ++allocationCount;
        largestBlock = std::max (largestBlock, size);
    }
}
} // namespace

#if ! VELK_TEST_UNDER_ASAN
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void __libc_free (void*);

void* malloc (size_t size)
{
    noteAllocation (size);
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    noteAllocation (count * size);
    return __libc_calloc (count, size);
}

void* realloc (void* block, size_t size)
{
    noteAllocation (size);
    return __libc_realloc (block, size);
}

void free (void* block)
{
    __libc_free (block);
}
}

namespace
{
inline void* rawAllocate (size_t size) noexcept { return __libc_malloc (size); }
inline void rawFree (void* block) noexcept { __libc_free (block); }
} // namespace
#else
// The sanitizer owns malloc and its kin, so they cannot be replaced here; its allocator calls a hook on
// every allocation instead (operator new below included, which forwards to malloc), and that hook counts.
// The runtime's own header is not installed with every compiler, hence the declaration.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, size_t),
                                                         void (*) (const volatile void*));
namespace
{
void noteSanitizerAllocation (const volatile void*, size_t size) { noteAllocation (size); }
void noteSanitizerFree (const volatile void*) {}   // the runtime takes a pair of hooks or none

const bool sanitizerHooksInstalled =
    __sanitizer_install_malloc_and_free_hooks (noteSanitizerAllocation, noteSanitizerFree) != 0;

inline void* rawAllocate (size_t size) noexcept { return std::malloc (size); }
inline void rawFree (void* block) noexcept { std::free (block); }
} // namespace
#endif

#if ! VELK_TEST_UNDER_TSAN
namespace
{
// Outside the sanitizer the C library's allocator is reached without a hook, so operator new counts itself.
inline void noteNew (size_t size) noexcept
{
    if (! VELK_TEST_UNDER_ASAN)
        noteAllocation (size);
}

void* countedNew (size_t size)
{
    noteNew (size);
    if (void* block = rawAllocate (size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

void* countedAlignedNew (size_t size, std::align_val_t alignment)
{
    noteNew (size);
    const size_t align = std::max (sizeof (void*), static_cast<size_t> (alignment));
    void* block = nullptr;
    if (posix_memalign (&block, align, size == 0 ? 1 : size) != 0)
        throw std::bad_alloc();
    return block;
}
} // namespace

void* operator new (size_t size) { return countedNew (size); }
void* operator new[] (size_t size) { return countedNew (size); }
void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    try { return countedNew (size); } catch (...) { return nullptr; }
}
void* operator new[] (size_t size, const std::nothrow_t&) noexcept
{
    try { return countedNew (size); } catch (...) { return nullptr; }
}
void* operator new (size_t size, std::align_val_t alignment) { return countedAlignedNew (size, alignment); }
void* operator new[] (size_t size, std::align_val_t alignment) { return countedAlignedNew (size, alignment); }
void* operator new (size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try { return countedAlignedNew (size, alignment); } catch (...) { return nullptr; }
}
void* operator new[] (size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try { return countedAlignedNew (size, alignment); } catch (...) { return nullptr; }
}

// posix_memalign'd blocks are released with free in both configurations.
void operator delete (void* block) noexcept { rawFree (block); }
void operator delete[] (void* block) noexcept { rawFree (block); }
void operator delete (void* block, size_t) noexcept { rawFree (block); }
void operator delete[] (void* block, size_t) noexcept { rawFree (block); }
void operator delete (void* block, const std::nothrow_t&) noexcept { rawFree (block); }
void operator delete[] (void* block, const std::nothrow_t&) noexcept { rawFree (block); }
void operator delete (void* block, std::align_val_t) noexcept { std::free (block); }
void operator delete[] (void* block, std::align_val_t) noexcept { std::free (block); }
void operator delete (void* block, size_t, std::align_val_t) noexcept { std::free (block); }
void operator delete[] (void* block, size_t, std::align_val_t) noexcept { std::free (block); }
void operator delete (void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free (block); }
void operator delete[] (void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free (block); }

#endif

namespace velk::test
{

NoAllocationScope::NoAllocationScope() noexcept
{
    ++openScopes;
    startCount = allocationCount;
    outerLargest = largestBlock;
    largestBlock = 0;
}

NoAllocationScope::~NoAllocationScope()
{
    --openScopes;
    largestBlock = std::max (largestBlock, outerLargest);
}

size_t NoAllocationScope::largestAllocation() const noexcept
{
    return largestBlock;
}

long long NoAllocationScope::allocations() const noexcept
{
    return allocationCount - startCount;
}

bool countsPlainMalloc() noexcept
{
#if VELK_TEST_UNDER_ASAN
    return sanitizerHooksInstalled;
#else
    return true;
#endif
}

} // namespace velk::test
