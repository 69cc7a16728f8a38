#include "processor/VaivenTide.h"
#include "sound/SoftClip.h"
#include "sound/Pi.h"

#include <algorithm>
#include <cmath>

namespace velk::vaiven
{

namespace
{
enum TideShape : int { sine = 0, ramp = 1, step = 2, hold = 3 };

// Smooth 0..1 glide over the second half of an interval: rest for the first half, then ease across.
double easeSecondHalf (double fractionOfInterval) noexcept
{
    const double w = std::clamp (2.0 * (fractionOfInterval - 0.5), 0.0, 1.0);
    return w * w * (3.0 - 2.0 * w);
}

// Pad corners: 0 the knobs at (0, 0), shores 1 at (1, 0), 2 at (0, 1), 3 at (1, 1).
constexpr float cornerX[] = { 0.0f, 1.0f, 0.0f, 1.0f };
constexpr float cornerY[] = { 0.0f, 0.0f, 1.0f, 1.0f };
// The tide's STEP and HOLD go round the square: (0, 0), (1, 0), (1, 1), (0, 1).
constexpr int visitOrder[] = { 0, 1, 3, 2 };
} // namespace

int tideShapeOf (float plainValue) noexcept
{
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
            return std::min (std::floor ((last + 1) * f), (double) last) / last;
        case hold:
        {
            // There and back along the route, resting on each station before gliding to the next.
            const double v = (1.0 - std::abs (2.0 * f - 1.0)) * last;
            const double stationNow = std::min (std::floor (v), (double) (last - 1));
            return (stationNow + easeSecondHalf (v - stationNow)) / last;
        }
        default:
            return 0.5 - 0.5 * std::cos (twoPi * f);
    }
}

TidePoint tidePadPoint (int shape, double phase, float targetX, float targetY) noexcept
{
    const double f = phase;
    // Around a centre kept far enough inside for the circle to stay in the square.
    const double cx = std::clamp ((double) targetX, 0.3, 0.7);
    const double cy = std::clamp ((double) targetY, 0.3, 0.7);
    double px, py;
    switch (shape)
    {
        case ramp: // a figure of eight
            px = cx + 0.3 * std::sin (twoPi * f);
            py = cy + 0.18 * std::sin (2.0 * twoPi * f);
            break;
        case step:
        {
            const int corner = visitOrder[std::min ((int) std::floor (4.0 * f), 3)];
            px = cornerX[corner];
            py = cornerY[corner];
            break;
        }
        case hold:
        {
            const double v = 4.0 * f;
            const int i = std::min ((int) std::floor (v), 3);
            const double e = easeSecondHalf (v - i);
            const int from = visitOrder[i], to = visitOrder[(i + 1) % 4];
            px = cornerX[from] + (cornerX[to] - cornerX[from]) * e;
            py = cornerY[from] + (cornerY[to] - cornerY[from]) * e;
            break;
        }
        default: // a circle
            px = cx + 0.3 * std::cos (twoPi * f);
            py = cy + 0.3 * std::sin (twoPi * f);
            break;
    }
    return { morvast::clamp01 ((float) px), morvast::clamp01 ((float) py) };
}

} // namespace velk::vaiven
