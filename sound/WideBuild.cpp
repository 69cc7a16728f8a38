/*
 * Tests for AVX2 once, during static initialisation, and combines that fixed answer with a runtime
 * switch.
 */
#include "sound/WideBuild.h"

#include <atomic>

namespace velk::morvast
{

namespace
{
bool detectWide() noexcept
{
#if VELK_WIDE_BUILD
    // Needed before the query, as static initialisation may run ahead of the runtime's own
    // processor detection.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
#else
    return false;
#endif
}

const bool wideAvailable = detectWide();
std::atomic<bool> wideAllowed { true };
} // namespace

bool wideBuildAvailable() noexcept { return wideAvailable; }
// Allowing the wide build cannot force it on where AVX2 is absent.
bool wideBuildRuns() noexcept { return wideAvailable && wideAllowed.load (std::memory_order_relaxed); }
void allowWideBuild (bool allowed) noexcept { wideAllowed.store (allowed, std::memory_order_relaxed); }

} // namespace velk::morvast
