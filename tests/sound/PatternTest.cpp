/*
 * Checks a Pattern's default values, its field-by-field equality, and how playedLength limits a
 * row's stored length before columnAt wraps a running step count into it.
 */
#include <cmath>
#include <gtest/gtest.h>

#include "sound/Pattern.h"

using velk::morvast::Pattern;

TEST (Pattern, Defaults)
{
    const Pattern p;
    for (int r = 0; r < Pattern::numRows; ++r)
    {
        EXPECT_EQ (p.rowLength[r], 16);
        for (int s = 0; s < Pattern::numSteps; ++s)
        {
            EXPECT_EQ (p.velocity[r][s], 0.0f);
            EXPECT_EQ (p.position[r][s], -1.0f);
            EXPECT_EQ (p.chance[r][s], 1.0f);
            EXPECT_EQ (p.pitch[r][s], 0.0f);
        }
    }
}

TEST (Pattern, EqualityLooksAtEveryField)
{
    const Pattern base;
    EXPECT_TRUE (base == Pattern());

    // Each edit touches one field of a fresh default, so a field left out of the comparison makes
    // its line fail.
    auto changed = [&] (auto edit) { Pattern p; edit (p); return p == base; };
    EXPECT_FALSE (changed ([] (Pattern& p) { p.velocity[7][15] = 0.5f; }));
    EXPECT_FALSE (changed ([] (Pattern& p) { p.position[3][2] = 0.0f; }));
    EXPECT_FALSE (changed ([] (Pattern& p) { p.rowLength[5] = 12; }));
    EXPECT_FALSE (changed ([] (Pattern& p) { p.chance[0][0] = 0.99f; }));
    EXPECT_FALSE (changed ([] (Pattern& p) { p.pitch[1][9] = -12.0f; }));

    Pattern nan;
    // NaN differs from itself, so equality must compare floats by value; comparing bytes would
    // call these equal.
    nan.pitch[2][2] = std::nanf ("");
    EXPECT_FALSE (nan == nan);
}

TEST (Pattern, RowLengthsPlayClamped)
{
    Pattern p;
    p.rowLength[0] = 0;
    p.rowLength[1] = -5;
    p.rowLength[2] = 40;
    p.rowLength[3] = 1;
    p.rowLength[4] = 12;

    EXPECT_EQ (p.playedLength (0), 1);
    EXPECT_EQ (p.playedLength (1), 1);
    EXPECT_EQ (p.playedLength (2), 16);
    for (long long s : { 0LL, 1LL, 17LL, 1LL << 40 })
        EXPECT_EQ (p.columnAt (3, s), 0);
    // Step 47 in a row of 12 is column 11 and step 48 wraps to 0.
    EXPECT_EQ (p.columnAt (4, 47), 11);
    EXPECT_EQ (p.columnAt (4, 48), 0);
    EXPECT_EQ (p.columnAt (2, 33), 1);
}
