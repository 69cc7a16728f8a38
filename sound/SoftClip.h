#pragma once

#include <cmath>

namespace velk::morvast
{

// Passes anything below 0.8 in magnitude untouched and bends the rest smoothly towards 1.
// Used on each voice's output, the wire's feedback and the engine's output.
// Always built into its caller: an out-of-line call from the wide voice loop costs more than the clip.
__attribute__ ((always_inline)) inline float softClip (float x) noexcept
{
    const float magnitude = std::abs (x);
    if (magnitude < 0.8f)
        return x;
    // tanh (z) for z >= 0 from a single exponential: the library's tanhf goes through expm1f and costs
    // several times as much, and after the 0.2 scale and the 0.8 offset the two agree to float rounding
    // (the cancellation in 1 - e near z = 0 is scaled down far below one unit of the result).
    const float z = (magnitude - 0.8f) * 5.0f;
    const float e = std::exp (-2.0f * z);
    const float bent = 0.8f + 0.2f * ((1.0f - e) / (1.0f + e));
    return x < 0.0f ? -bent : bent;
}

// 0..1, with NaN pinned to 0.
inline float clamp01 (float v) noexcept { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

// Truncates towards zero into lo..hi; NaN gives lo. Choice and integer parameters arrive as floats,
// and a plain cast of an out-of-range float is undefined.
inline int truncateInto (float value, int lo, int hi) noexcept
{
    if (! (value >= (float) lo))
        return lo;
    if (value >= (float) hi)
        return hi;
    return (int) value;
}

inline int truncateInto (double value, int lo, int hi) noexcept
{
    if (! (value >= (double) lo))
        return lo;
    if (value >= (double) hi)
        return hi;
    return (int) value;
}

} // namespace velk::morvast
