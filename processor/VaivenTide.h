#pragma once

namespace velk::vaiven
{

// The tide's paths: where TIDE takes the morph at each phase of its cycle. The morph moves by these and
// the strip draws them, so what is shown is what is heard.

// TIDE SHAPE's plain value as a shape index (0 SINE, 1 RAMP, 2 STEP, 3 HOLD; the paths take any other
// index as SINE); a value that is not a number, or absurd, reads as SINE.
int tideShapeOf (float plainValue) noexcept;

// The strip position (0..1) at `phase` (0..1 of a cycle) on a route whose stations are 0 .. lastStation.
double tideStripPosition (int shape, double phase, int lastStation) noexcept;

// The pad point at `phase` (0..1 of a cycle), around PAD X and Y (0..1): each coordinate within 0..1.
struct TidePoint
{
    float x = 0.0f;
    float y = 0.0f;
};
TidePoint tidePadPoint (int shape, double phase, float targetX, float targetY) noexcept;

} // namespace velk::vaiven
