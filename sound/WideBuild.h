#pragma once

namespace velk::morvast
{

// The hot loops are built twice, for baseline x86-64 and for machines with AVX2, and the wide build runs
// where the processor has it. Both builds give the same numbers: no fused multiply-adds are formed and
// every vector lane does the scalar operations in the scalar order.
#if defined(__x86_64__) && defined(__GNUC__)
 #define VELK_WIDE_BUILD 1
 #define VELK_WIDE_TARGET __attribute__ ((target ("avx2")))
#else
 #define VELK_WIDE_BUILD 0
 #define VELK_WIDE_TARGET
#endif

// Whether this machine can run the wide builds.
bool wideBuildAvailable() noexcept;
// Whether the wide builds run now: available, and not switched off (tests compare the two builds).
bool wideBuildRuns() noexcept;
void allowWideBuild (bool allowed) noexcept;

} // namespace velk::morvast
