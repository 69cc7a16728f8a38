#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "processor/VaivenBlend.h"
#include "processor/VaivenFerry.h"

using namespace velk::morvast;

// Where a position falls on the route: the segment's lower station and how far along it, the last
// station reached only as the end of the last segment; anything off the line (or no number) is pinned.
TEST (VaivenBlend, SegmentOfAPosition)
{
    struct Case { int last; float position; int lower; float fraction; };
    const Case cases[] = {
        { 1, 0.0f, 0, 0.0f },   { 1, 0.75f, 0, 0.75f }, { 1, 1.0f, 0, 1.0f },  { 2, 0.75f, 1, 0.5f },
        { 7, 1.0f, 6, 1.0f },   { 7, 0.5f, 3, 0.5f },   { 3, 1.5f, 2, 1.0f },  { 3, -1.0f, 0, 0.0f },
        { 3, std::numeric_limits<float>::quiet_NaN(), 0, 0.0f },
    };
    for (const auto& c : cases)
    {
        const auto s = segmentAt (c.last, c.position);
        EXPECT_EQ (s.lower, c.lower) << c.last << " " << c.position;
        EXPECT_FLOAT_EQ (s.fraction, c.fraction) << c.last << " " << c.position;
    }
}

// The pad's weights sum to one and the heaviest corner wins, a tie keeping the earlier corner.
TEST (VaivenBlend, CornerWeightsAndTheDominantCorner)
{
    struct Case { float x, y; int dominant; };
    const Case cases[] = {
        { 0.5f, 0.5f, 0 }, { 0.6f, 0.5f, 1 }, { 0.5f, 0.6f, 2 }, { 0.6f, 0.6f, 3 }, { 1.0f, 0.0f, 1 },
        { 0.0f, 1.0f, 2 }, { 0.2f, 0.9f, 2 },
    };
    for (const auto& c : cases)
    {
        const auto w = cornerWeights (c.x, c.y);
        EXPECT_NEAR (w[0] + w[1] + w[2] + w[3], 1.0f, 1e-6);
        EXPECT_FLOAT_EQ (w[1], c.x * (1.0f - c.y));
        EXPECT_FLOAT_EQ (w[2], (1.0f - c.x) * c.y);
        EXPECT_EQ (dominantCorner (w), c.dominant) << c.x << " " << c.y;
    }
}

// Blended parameters are mixed, stepped ones taken whole from the station each side names, the rest
// keep the knobs; one array may serve as both sides.
TEST (VaivenBlend, EachKindTakesItsRule)
{
    std::array<int, numParams> kinds {};
    kinds.fill (notMorphed);
    kinds[0] = blended;
    kinds[1] = stepped;

    ParamValues knobs {}, a {}, b {}, c {}, d {};
    knobs.fill (0.1f);
    a.fill (0.2f);
    b.fill (0.6f);
    c.fill (1.0f);
    d.fill (0.4f);

    ParamValues sideA {}, sideB {};
    blendSegment ({ kinds.data(), knobs.data(), a.data(), b.data(), sideA.data(), sideB.data() }, a.data(), b.data(), 0.25f);
    EXPECT_FLOAT_EQ (sideA[0], 0.3f);
    EXPECT_FLOAT_EQ (sideB[0], 0.3f);
    EXPECT_FLOAT_EQ (sideA[1], 0.2f);
    EXPECT_FLOAT_EQ (sideB[1], 0.6f);
    EXPECT_FLOAT_EQ (sideA[2], 0.1f);
    EXPECT_FLOAT_EQ (sideB[2], 0.1f);

    ParamValues one {};
    blendCorners ({ kinds.data(), knobs.data(), c.data(), c.data(), one.data(), one.data() },
                  { a.data(), b.data(), c.data(), d.data() }, cornerWeights (0.5f, 0.5f));
    EXPECT_FLOAT_EQ (one[0], 0.55f);
    EXPECT_FLOAT_EQ (one[1], 1.0f);
    EXPECT_FLOAT_EQ (one[2], 0.1f);

    blendCorners ({ kinds.data(), knobs.data(), a.data(), d.data(), sideA.data(), sideB.data() },
                  { a.data(), b.data(), c.data(), d.data() }, cornerWeights (1.0f, 0.25f));
    EXPECT_FLOAT_EQ (sideA[0], 0.75f * 0.6f + 0.25f * 0.4f);
    EXPECT_FLOAT_EQ (sideB[1], 0.4f);
}
