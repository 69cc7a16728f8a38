#pragma once

#include <juce_core/juce_core.h>

namespace velk::pad
{

// DRIVE moves the pad's dot (X and Y) along a figure around an anchor. One turn of the figure
// lasts a number of beats chosen by the rate; the figure's reach is the drive size.

constexpr int numDriveRates = 6;
constexpr int numDriveShapes = 6;
constexpr int driftShape = 5;        // a new random goal every quarter turn: not a fixed figure
constexpr float defaultDriveSize = 0.7f;

// A stored rate limited to 0..5; every user of a rate goes through this one rule.
int clampDriveRate (int rate) noexcept;

// A stored shape as drawn and named: 0..5 stay, anything else is the CIRCLE (0). The label and
// the motion both go through this one rule, so the panel never names a figure the dot does not draw.
int clampDriveShape (int shape) noexcept;

// A stored size as used: not finite reads as the default, then limited to 0..1.
float clampDriveSize (double size) noexcept;

// Beats per turn of a rate (1, 2, 4, 8, 16, 32).
double driveBeats (int rate) noexcept;

// "1/4", "1/2", "1 BAR", "2 BARS", "4 BARS", "8 BARS".
juce::String driveRateName (int rate);

// "CIRCLE", "FIGURE 8", "SWEEP", "BOUNCE", "SQUARE", "DRIFT".
juce::String driveShapeName (int shape);

struct DrivePoint
{
    float x = 0.5f, y = 0.5f;
};

// The dot of a fixed figure (shapes 0..4; DRIFT and anything else draw the CIRCLE) at a phase in
// turns, for a size and an anchor; each coordinate clamped to 0..1.
DrivePoint drivePoint (int shape, double phase, float size, float anchorX, float anchorY) noexcept;

// A phase in turns made safe to count quarter turns in an int: not finite reads as 0, and a phase
// of 2^20 turns or more away from zero is wrapped by a whole number of such turns, which keeps
// every corner index and position within its quarter.
double wrapDrivePhase (double phase) noexcept;

} // namespace velk::pad
