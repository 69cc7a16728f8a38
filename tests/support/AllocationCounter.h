#pragma once

namespace velk::test
{

// Counts the heap allocations the calling thread makes while the scope is open. The test binary
// replaces the global operator new (and, outside sanitizer builds, malloc and its kin, which JUCE's
// containers use) with counting versions that forward to the C library.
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

private:
    long long startCount = 0;
};

// True when plain malloc/calloc/realloc are counted as well as operator new (not under AddressSanitizer,
// which owns those entry points).
bool countsPlainMalloc() noexcept;

} // namespace velk::test
