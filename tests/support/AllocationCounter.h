#pragma once

#include <cstddef>

namespace velk::test
{

// Counts the heap allocations the calling thread makes while the scope is open, plain malloc and its kin
// (which JUCE's containers use) included. The test binary replaces the global operator new and, outside
// sanitizer builds, malloc with counting versions that forward to the C library; under AddressSanitizer
// the sanitizer allocator's own allocation hook counts instead.
//
//     velk::test::NoAllocationScope scope;
//     engine.process (...);
//     EXPECT_EQ (scope.allocations(), 0);
class NoAllocationScope
{
public:
    NoAllocationScope() noexcept;
    ~NoAllocationScope();

    NoAllocationScope (const NoAllocationScope&) = delete;
    NoAllocationScope& operator= (const NoAllocationScope&) = delete;

    // Allocations on this thread since the scope opened.
    long long allocations() const noexcept;
    // The largest block asked for on this thread since the scope opened (a nested scope's included).
    size_t largestAllocation() const noexcept;

private:
    long long startCount = 0;
    size_t outerLargest = 0;
};

// True when plain malloc/calloc/realloc are counted as well as operator new (under AddressSanitizer,
// once its allocation hook is in place).
bool countsPlainMalloc() noexcept;

} // namespace velk::test
