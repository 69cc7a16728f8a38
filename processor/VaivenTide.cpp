/*
 * Turns a plain value into a tide shape, and a shape and cycle phase into a strip position.
 */
#include "processor/VaivenTide.h"

#include <algorithm>
#include <cmath>

namespace velk::morvast
{

using namespace tide;

int tideShapeOf (float plainValue) noexcept
{
    // Bounded before the cast, since converting a float beyond int's range is undefined.
    return std::isfinite (plainValue) && std::abs (plainValue) < 16.0f ? (int) plainValue : sine;
}

double tideStripPosition (int shape, double phase, int lastStation) noexcept
{
    const int last = lastStation;
    const double f = phase;
    switch (shape)
    {
        case ramp:
            return f;
        case step:
            // With last 2, phase 0.5 gives floor (1.5) / 2 = 0.5; the min keeps phase 1 at 1.
            return std::min (std::floor ((last + 1) * f), (double) last) / last;
        case hold:
        {
            // There and back along the route, resting on each station before gliding to the next.
            const double v = (1.0 - std::abs (2.0 * f - 1.0)) * last;
            // At phase 0.5 v equals last; the cap leaves a fraction of 1, so the glide completes
            // there.
            const double stationNow = std::min (std::floor (v), (double) (last - 1));
            return (stationNow + easeSecondHalf (v - stationNow)) / last;
        }
        default:
            return 0.5 - 0.5 * std::cos (twoPi * f);
    }
}

} // namespace velk::morvast
