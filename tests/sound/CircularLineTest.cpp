#include "sound/CircularLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct PointCase
{
    const char* name;
    int write;
    double delay;
    int at;
    float t;
};

// A line of eight positions.
constexpr PointCase pointCases[] {
    { "behind the write, no wrap", 6, 2.25, 3, 0.75f },
    { "whole samples behind", 6, 4.0, 2, 0.0f },
    { "wrapped past the start", 1, 3.5, 5, 0.5f },
    // 8 - 1e-17 rounds to 8.0 exactly: the point is the line's first position, not one past its end.
    { "rounding lands on the length", 0, 1.0e-17, 0, 0.0f },
    { "the longest read", 3, 7.75, 3, 0.25f },
};
} // namespace

TEST (CircularLine, PointBehindStaysOnTheLine)
{
    for (const auto& c : pointCases)
    {
        const auto p = velk::morvast::pointBehind (c.write, 8, c.delay);
        EXPECT_EQ (p.at, c.at) << c.name;
        EXPECT_EQ (p.t, c.t) << c.name;
    }
}

TEST (CircularLine, NeighboursWrapAtBothEnds)
{
    EXPECT_EQ (velk::morvast::nextOnLine (7, 8), 0);
    EXPECT_EQ (velk::morvast::nextOnLine (3, 8), 4);
    EXPECT_EQ (velk::morvast::previousOnLine (0, 8), 7);
    EXPECT_EQ (velk::morvast::previousOnLine (3, 8), 2);
}

TEST (CircularLine, ReadBehindInterpolatesAcrossTheWrap)
{
    // Exactly the line's size, so a read one past its end is caught by the sanitizer.
    const std::vector<float> line { 10.0f, 20.0f, 30.0f, 40.0f, 50.0f, 60.0f, 70.0f, 80.0f };
    EXPECT_EQ (velk::morvast::readBehind (line.data(), 8, 6, 2.25), 47.5f);
    EXPECT_EQ (velk::morvast::readBehind (line.data(), 8, 0, 0.5), 45.0f);   // between the last position and the first
    EXPECT_EQ (velk::morvast::readBehind (line.data(), 8, 0, 1.0e-17), 10.0f);
}
