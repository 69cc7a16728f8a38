/*
 * Finds the segment under a strip position or the corner weights under a pad point, and mixes a
 * segment's two stations by the fraction found; nothing here keeps state between calls.
 */
#include "processor/VaivenBlend.h"
#include "sound/SoftClip.h"

#include <algorithm>
#include <cmath>

namespace velk::morvast
{

using namespace velk::morvast;

Segment segmentAt (int lastStation, float position) noexcept
{
    const int last = std::max (lastStation, 1);
    const float v = (float) last * clamp01 (position);
    // The cap at last - 1 leaves a station above lower: with last 4, position 1 gives lower 3 and
    // fraction 1, not lower 4.
    const int lower = std::clamp ((int) std::floor (v), 0, last - 1);
    return { lower, clamp01 (v - (float) lower) };
}

CornerWeights cornerWeights (float x, float y) noexcept
{
    return { (1.0f - x) * (1.0f - y), x * (1.0f - y), (1.0f - x) * y, x * y };
}

int dominantCorner (const CornerWeights& weights) noexcept
{
    int best = 0;
    for (int k = 1; k < 4; ++k)
        if (weights[(size_t) k] > weights[(size_t) best])
            best = k;
    return best;
}

void blendSegment (const BlendSides& sides, const float* lower, const float* upper, float fraction) noexcept
{
    blendEach (sides, [&] (size_t j) noexcept { return lower[j] + (upper[j] - lower[j]) * fraction; });
}

} // namespace velk::morvast
