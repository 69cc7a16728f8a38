#pragma once

#include <array>

#include "sound/ParamTable.h"

namespace velk::morvast
{

// The blend rules of the VAIVÉN morph, as pure functions over normalised station arrays (290 values
// each). The audio thread's morph runs them every block; KEEP runs them once on the message thread over
// its own copies, so what KEEP writes into the knobs is what the morph plays. None allocates or locks.

// How a parameter takes part in the morph.
enum MorphKind : int
{
    notMorphed = 0, // both engines keep the knobs' value
    blended = 1,    // interpolated between stations, the same in both engines
    stepped = 2     // taken whole from one station per engine, never interpolated
};

// Where a strip position falls on a route whose stations are 0 .. lastStation: the lower station of
// the segment it lies in, and how far it is towards the next one.
struct Segment
{
    int lower = 0;
    float fraction = 0.0f;
};
Segment segmentAt (int lastStation, float position) noexcept;

// The pad's corner weights at a point, in corner order W (0, 0), X (1, 0), Y (0, 1), Z (1, 1).
using CornerWeights = std::array<float, 4>;
CornerWeights cornerWeights (float x, float y) noexcept;

// The heaviest corner; a tie keeps the earlier corner.
int dominantCorner (const CornerWeights& weights) noexcept;

// What the blend reads and where it writes. Blended parameters are mixed from the stations, stepped ones
// are taken whole from `steppedA` (into side A) and `steppedB` (into side B), and the rest keep the
// knobs. Side A and side B may be the same array.
struct BlendSides
{
    const int* kinds = nullptr;          // the morph kind of every parameter
    const float* knobs = nullptr;        // station 0, and what parameters that are not morphed keep
    const float* steppedA = nullptr;
    const float* steppedB = nullptr;
    float* sideA = nullptr;
    float* sideB = nullptr;
};

// Every parameter of the sides by its kind: stepped ones from `steppedA` and `steppedB`, not morphed
// ones from the knobs, blended ones as `mix (j)` makes them, the same on both sides.
template <typename Mix>
inline void blendEach (const BlendSides& sides, Mix&& mix) noexcept
{
    for (size_t j = 0; j < (size_t) morvast::numParams; ++j)
    {
        switch (sides.kinds[j])
        {
            case stepped:
                sides.sideA[j] = sides.steppedA[j];
                sides.sideB[j] = sides.steppedB[j];
                break;
            case blended:
                sides.sideA[j] = sides.sideB[j] = mix (j);
                break;
            default:
                sides.sideA[j] = sides.sideB[j] = sides.knobs[j];
                break;
        }
    }
}

// Blended parameters lie `fraction` of the way from `lower` to `upper`.
void blendSegment (const BlendSides& sides, const float* lower, const float* upper, float fraction) noexcept;

// Blended parameters are the corners weighted by `weights`, summed in corner order. Defined here so that
// the morph, which runs it every block on the pad, builds it into its own loop.
inline void blendCorners (const BlendSides& sides, const std::array<const float*, 4>& corners,
                          const CornerWeights& weights) noexcept
{
    blendEach (sides, [&] (size_t j) noexcept {
        return weights[0] * corners[0][j] + weights[1] * corners[1][j] + weights[2] * corners[2][j]
               + weights[3] * corners[3][j];
    });
}

} // namespace velk::morvast
