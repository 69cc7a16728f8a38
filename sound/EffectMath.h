#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include "sound/Pi.h"

namespace velk::morvast
{

// Inline replacements for the two library functions the effects call per sample. Being inline and
// branch-light they let the compiler keep the per-line loops free of calls (and vectorise them);
// both agree with the library to within a few parts in 10^7, far below anything audible.

// −140 dBFS: an effect's tail held below this adds less than −120 dBFS to the output even at full level
// and OUTPUT, far below a converter's own noise; letting go of it is not heard. SPACE and ECHO rest below it.
inline constexpr float tailRestLevel = 1.0e-7f;

// Keeps a non-negative phase in 0..1; the floor is paid only on the rare sample that wraps.
inline double wrapPhase (double x) noexcept { return x >= 1.0 ? x - std::floor (x) : x; }

// sin(2π × turns) for turns >= 0. Always built into its caller: the effects' wide builds call it every
// sample, and a call there would cost more than the series.
__attribute__ ((always_inline)) inline double sinTurns (double turns) noexcept
{
    // Reduce to r in [-0.5, 0.5], then fold into [-0.25, 0.25] where the odd series converges fast.
    double r = turns - (double) (int64_t) (turns + 0.5);
    if (r > 0.25)
        r = 0.5 - r;
    else if (r < -0.25)
        r = -0.5 - r;
    const double x = r * twoPi;
    const double x2 = x * x;
    // Taylor series to x^13: error below 6e-10 on [-π/2, π/2].
    return x * (1.0 + x2 * (-1.0 / 6.0 + x2 * (1.0 / 120.0 + x2 * (-1.0 / 5040.0 + x2 * (1.0 / 362880.0
              + x2 * (-1.0 / 39916800.0 + x2 * (1.0 / 6227020800.0)))))));
}

// The effects' saturator: an odd rational curve close to tanh that reaches ±1 at ±3 and stays there
// (the input is clamped first), so whatever it bounds can never run away.
inline float softSaturate (float v) noexcept
{
    const float y = std::clamp (v, -3.0f, 3.0f);
    return y * (y * y + 27.0f) / (9.0f * y * y + 27.0f);
}

// Four floats that the compiler keeps in one SIMD register where the target has one (SSE2 on every
// x86-64) and splits into scalars where it has none.
using Float4 = float __attribute__ ((vector_size (16)));
using Int4 = int32_t __attribute__ ((vector_size (16)));
// Four doubles: one register with AVX, two with SSE2.
using Double4 = double __attribute__ ((vector_size (32)));

// e^x of four values, each in -87 <= x <= 0 (the caller keeps them in range).
inline Float4 expNonPositive (Float4 x) noexcept
{
    // e^x = 2^n × e^r with n = round(x / ln 2) and |r| <= ln 2 / 2.
    const Int4 n = __builtin_convertvector (x * 1.44269504f - 0.5f, Int4);
    const Float4 nf = __builtin_convertvector (n, Float4);
    const Float4 r = (x - nf * 0.693359375f) + nf * 2.12194440e-4f;
    // Minimax polynomial for e^r on [-ln 2 / 2, ln 2 / 2], relative error about 2e-7.
    Float4 p = r * 1.9875691500e-4f + 1.3981999507e-3f;
    p = p * r + 8.3334519073e-3f;
    p = p * r + 4.1665795894e-2f;
    p = p * r + 1.6666665459e-1f;
    p = p * r + 5.0000001201e-1f;
    p = p * r * r + r + 1.0f;
    return p * std::bit_cast<Float4> ((n + 127) << 23);
}

} // namespace velk::morvast
