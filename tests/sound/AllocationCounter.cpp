// Counting replacements of the global operator new and delete. They are weak, so a test file elsewhere
// in the binary that brings its own replacement wins the link instead of clashing; the counter then
// reports that it sees nothing and the tests that rely on it skip.
#include "sound/SpaceEchoTestSupport.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool counting = false;
thread_local long allocations = 0;

void* countedAllocate (std::size_t size)
{
    if (counting)
        ++allocations;
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

__attribute__ ((weak)) void* operator new (std::size_t size) { return countedAllocate (size); }
__attribute__ ((weak)) void* operator new[] (std::size_t size) { return countedAllocate (size); }
__attribute__ ((weak)) void operator delete (void* p) noexcept { std::free (p); }
__attribute__ ((weak)) void operator delete[] (void* p) noexcept { std::free (p); }
__attribute__ ((weak)) void operator delete (void* p, std::size_t) noexcept { std::free (p); }
__attribute__ ((weak)) void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

namespace velk::testing
{

AllocationScope::AllocationScope()
{
    allocations = 0;
    counting = true;
}

AllocationScope::~AllocationScope() { counting = false; }

long AllocationScope::count() const { return allocations; }

bool AllocationScope::counterWorks()
{
    static void* volatile sink = nullptr;
    AllocationScope scope;
    sink = ::operator new (16);
    ::operator delete (sink);
    return scope.count() > 0;
}

} // namespace velk::testing
