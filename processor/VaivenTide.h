#pragma once

#include "sound/Pi.h"
#include "sound/SoftClip.h"

#include <algorithm>
#include <cmath>

namespace velk::morvast
{

// The tide's paths: where TIDE takes the morph at each phase of its cycle. The morph moves by these and
// the strip draws them, so what is shown is what is heard.

// TIDE SHAPE's plain value as a shape index (0 SINE, 1 RAMP, 2 STEP, 3 HOLD; the paths take any other
// index as SINE); a value that is not a number, or absurd, reads as SINE.
int tideShapeOf (float plainValue) noexcept;

// The strip position (0..1) at `phase` (0..1 of a cycle) on a route whose stations are 0 .. lastStation.
double tideStripPosition (int shape, double phase, int lastStation) noexcept;

// What the paths are made of.
namespace tide
{
    enum Shape : int { sine = 0, ramp = 1, step = 2, hold = 3 };

    // Smooth 0..1 glide over the second half of an interval: rest for the first half, then ease across.
    inline double easeSecondHalf (double fractionOfInterval) noexcept
    {
        const double w = std::clamp (2.0 * (fractionOfInterval - 0.5), 0.0, 1.0);
        return w * w * (3.0 - 2.0 * w);
    }

    // Pad corners: 0 the knobs at (0, 0), shores 1 at (1, 0), 2 at (0, 1), 3 at (1, 1).
    inline constexpr float cornerX[] = { 0.0f, 1.0f, 0.0f, 1.0f };
    inline constexpr float cornerY[] = { 0.0f, 0.0f, 1.0f, 1.0f };
    // The tide's STEP and HOLD go round the square: (0, 0), (1, 0), (1, 1), (0, 1).
    inline constexpr int visitOrder[] = { 0, 1, 3, 2 };
} // namespace tide

// A point on the pad.
struct TidePoint
{
    float x = 0.0f;
    float y = 0.0f;
};

// The pad point at `phase` (0..1 of a cycle), around PAD X and Y (0..1): each coordinate within 0..1.
// Defined here so that the morph, which asks for it every block, builds it into its own step.
inline TidePoint tidePadPoint (int shape, double phase, float targetX, float targetY) noexcept
{
    const double f = phase;
    // Around a centre kept far enough inside for the circle to stay in the square.
    const double cx = std::clamp ((double) targetX, 0.3, 0.7);
    const double cy = std::clamp ((double) targetY, 0.3, 0.7);
    double px, py;
    using namespace tide;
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

} // namespace velk::morvast
