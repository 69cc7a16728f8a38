/*
 * Turns stored drive settings into names, turn lengths in beats and dot positions, keeping no
 * state between calls. drivePoint wraps the phase, picks a figure through the shape clamp, works
 * out an offset of -1..1 on both axes, then scales it by half the clamped size around the anchor.
 * The name lookups index their tables through the same clamps, so an out-of-range setting still
 * reads a valid entry.
 */
#include "pad/PadDrive.h"
#include "sound/Pi.h"

#include <cmath>

namespace velk::pad
{
namespace
{

// 4u - 1 rising over the first half, 3 - 4u falling over the second: -1 .. 1 .. -1.
double tri (double u) noexcept { return u < 0.5 ? 4.0 * u - 1.0 : 3.0 - 4.0 * u; }

double frac (double u) noexcept { return u - std::floor (u); }

// The remainder of a negative int is negative or zero, so -1 gives -1 + 4 = 3, a valid corner
// index.
int wrapQuarter (int q) noexcept { return ((q % 4) + 4) % 4; }

} // namespace

int clampDriveRate (int rate) noexcept { return juce::jlimit (0, numDriveRates - 1, rate); }

int clampDriveShape (int shape) noexcept { return shape >= 0 && shape < numDriveShapes ? shape : 0; }

float clampDriveSize (double size) noexcept
{
    if (! std::isfinite (size))
        return defaultDriveSize;
    return (float) juce::jlimit (0.0, 1.0, size);
}

double driveBeats (int rate) noexcept
{
    // Rate 3 gives 1 << 3 = 8 beats, named 2 BARS: a bar counts as four beats.
    return (double) (1 << clampDriveRate (rate));
}

juce::String driveRateName (int rate)
{
    static const char* const names[] = { "1/4", "1/2", "1 BAR", "2 BARS", "4 BARS", "8 BARS" };
    return names[clampDriveRate (rate)];
}

juce::String driveShapeName (int shape)
{
    static const char* const names[] = { "CIRCLE", "FIGURE 8", "SWEEP", "BOUNCE", "SQUARE", "DRIFT" };
    return names[clampDriveShape (shape)];
}

double wrapDrivePhase (double phase) noexcept
{
    constexpr double span = 1048576.0;   // 2^20 turns
    if (! std::isfinite (phase))
        return 0.0;
    if (std::abs (phase) < span)
        return phase;
    // The floor also brings negative phases into 0..span. BOUNCE stays continuous, since 1.5 *
    // 2^20 is whole.
    return phase - span * std::floor (phase / span);
}

DrivePoint drivePoint (int shape, double phase, float size, float anchorX, float anchorY) noexcept
{
    const double phi = wrapDrivePhase (phase);
    const double a = morvast::twoPi * phi;
    double px = 0.0, py = 0.0;

    switch (clampDriveShape (shape))
    {
        case 1:   // FIGURE 8
            px = std::sin (a);
            py = 0.5 * std::sin (2.0 * a);
            break;
        case 2:   // SWEEP
            px = std::sin (a);
            py = 0.0;
            break;
        case 3:   // BOUNCE
            px = tri (frac (phi));
            // Height runs 1.5 cycles per turn, so the path closes after two turns.
            py = tri (frac (1.5 * phi + 0.25));
            break;
        case 4:   // SQUARE: a clockwise tour, gliding in the first fifth of each quarter turn
        {
            static constexpr double xs[] = { -1.0, 1.0, 1.0, -1.0 };
            static constexpr double ys[] = { 1.0, 1.0, -1.0, -1.0 };
            const double quarters = 4.0 * phi;
            const int q = (int) std::floor (quarters);
            const int k = wrapQuarter (q);
            const int j = wrapQuarter (q - 1);
            // At phi 0.275, quarters is 1.1 and t is 0.5: halfway from corner 0 to corner 1.
            const double t = juce::jlimit (0.0, 1.0, (quarters - (double) q) / 0.2);
            const double e = 0.5 - 0.5 * std::cos (morvast::pi * t);
            px = xs[j] + e * (xs[k] - xs[j]);
            py = ys[j] + e * (ys[k] - ys[j]);
            break;
        }
        default:  // CIRCLE, starting at the right, anticlockwise
            px = std::cos (a);
            py = std::sin (a);
            break;
    }

    // Size 1 around anchor 0.5 spans 0..1; an off-centre anchor flattens the figure at the edge.
    const double half = (double) clampDriveSize (size) / 2.0;
    return { (float) juce::jlimit (0.0, 1.0, (double) anchorX + half * px),
             (float) juce::jlimit (0.0, 1.0, (double) anchorY + half * py) };
}

} // namespace velk::pad
