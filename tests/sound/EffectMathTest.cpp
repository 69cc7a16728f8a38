/*
 * Sweeps sinTurns and expNonPositive against the double-precision standard library and bounds the
 * worst error found.
 */
#include "sound/EffectMath.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (EffectMath, SinTurnsMatchesTheLibrarySine)
{
    double worst = 0.0;
    for (double turns = 0.0; turns < 12.0; turns += 0.000731)
        worst = std::max (worst, std::abs (velk::morvast::sinTurns (turns) - std::sin (2.0 * M_PI * turns)));
    // Exact quarter and whole turns, which the sweep's step passes over, and a point just short of
    // a full turn.
    for (const double edge : { 0.0, 0.25, 0.5, 0.75, 1.0, 1.5 + 1.1 / (2.0 * M_PI), 1.0 - 1.0e-12 })
        worst = std::max (worst, std::abs (velk::morvast::sinTurns (edge) - std::sin (2.0 * M_PI * edge)));
    EXPECT_LT (worst, 1.0e-8);
}

TEST (EffectMath, ExpMatchesTheLibraryAcrossItsRange)
{
    // Relative, because exp(-87) is about 1.6e-38 and an absolute bound would accept even zero
    // there.
    double worstRelative = 0.0;
    for (float x = -87.0f; x <= 0.0f; x += 0.0137f)
    {
        // Lanes differ in magnitude: x = -80 tests -80, -40, -0.8 and 0 in one call.
        const velk::morvast::Float4 v { x, x * 0.5f, x * 0.01f, 0.0f };
        const velk::morvast::Float4 e = velk::morvast::expNonPositive (v);
        for (int lane = 0; lane < 4; ++lane)
        {
            const double expected = std::exp ((double) v[lane]);
            worstRelative = std::max (worstRelative, std::abs ((double) e[lane] - expected) / expected);
        }
    }
    EXPECT_LT (worstRelative, 1.0e-6);
    // Zero must give exactly 1; the tolerance above would let 0.9999995 pass.
    EXPECT_EQ (velk::morvast::expNonPositive (velk::morvast::Float4 { 0.0f, 0.0f, 0.0f, 0.0f })[0], 1.0f);
}
