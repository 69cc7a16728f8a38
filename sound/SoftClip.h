#pragma once

#include <cmath>

namespace velk::morvast
{

// Passes anything below 0.8 in magnitude untouched and bends the rest smoothly towards 1.
// Used on each voice's output, the wire's feedback and the engine's output.
inline float softClip (float x) noexcept
{
    const float magnitude = std::abs (x);
    if (magnitude < 0.8f)
        return x;
    const float bent = 0.8f + 0.2f * std::tanh ((magnitude - 0.8f) * 5.0f);
    return x < 0.0f ? -bent : bent;
}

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
