/*
 * Checks that reachContrast moves a text colour just far enough from its background to be
 * readable, and that the per-skin colours handed to painters agree with it. Each Row goes through
 * one parameterised test, which first sorts out the results that are exact and then checks
 * contrast, hue and step size for those that moved. The contrast is measured by the helpers here,
 * so a mistake in the tested formula cannot hide itself.
 */
#include <gtest/gtest.h>

#include "ui/look/Legible.h"
#include "ui/look/Skin.h"

#include <algorithm>
#include <cmath>

using namespace velk::morvast;
using velk::morvast::ui::Palette;
using velk::morvast::ui::Skin;
using velk::morvast::ui::dimTextOnPanel;
using velk::morvast::ui::disabledTextOnPanel;
using velk::morvast::ui::getPalette;
using velk::morvast::ui::reachContrast;

namespace
{
// The luminance and contrast of WCAG 2, written out here rather than taken from the code under test.
float channel (juce::uint8 byte)
{
    // Undoes the sRGB curve. Byte 10 gives 0.0392 and is the last on the straight part; from 11 on
    // the power applies.
    const float c = (float) byte / 255.0f;
    return c <= 0.03928f ? c / 12.92f : std::pow ((c + 0.055f) / 1.055f, 2.4f);
}

float luminance (juce::Colour c)
{
    return 0.2126f * channel (c.getRed()) + 0.7152f * channel (c.getGreen()) + 0.0722f * channel (c.getBlue());
}

float ratio (juce::Colour a, juce::Colour b)
{
    const float ya = luminance (a), yb = luminance (b);
    // The order of a and b does not matter. The 0.05 keeps black from dividing by zero and limits
    // the ratio to 1.05 / 0.05 = 21 for white on black.
    return (std::max (ya, yb) + 0.05f) / (std::min (ya, yb) + 0.05f);
}

// White and black are the ends of the scale, expected when no lightness reaches the ratio; the
// rows asking for 22 force this, as 21 is the most there is.
enum class Expect { unchanged, lighter, darker, white, black };

struct Row
{
    const char* name;
    juce::Colour text, background;
    float minRatio;
    Expect expect;
};

const Palette& velkP() { return getPalette (Skin::velk); }
const Palette& benchP() { return getPalette (Skin::bench); }
} // namespace

class ReachTable : public ::testing::TestWithParam<Row> {};

TEST_P (ReachTable, OpaqueReachesTheRatioAndKeepsTheHue)
{
    const auto row = GetParam();
    const auto result = velk::morvast::ui::reachContrast (row.text, row.background, row.minRatio);

    EXPECT_EQ (result.getAlpha(), 0xff);

    switch (row.expect)
    {
        // Returns before the ratio check, which these two cannot pass.
        case Expect::white: EXPECT_EQ (result.getARGB(), 0xffffffffu); return;
        case Expect::black: EXPECT_EQ (result.getARGB(), 0xff000000u); return;
        case Expect::unchanged:
            EXPECT_EQ (result.getARGB(), row.text.withAlpha ((juce::uint8) 0xff).getARGB());
            EXPECT_GE (ratio (result, row.background), row.minRatio);
            return;
        case Expect::lighter: EXPECT_GT (result.getLightness(), row.text.getLightness()); break;
        case Expect::darker: EXPECT_LT (result.getLightness(), row.text.getLightness()); break;
    }

    EXPECT_GE (ratio (result, row.background), row.minRatio);

    // Same hue; a grey stays grey.
    const auto text = row.text.withAlpha ((juce::uint8) 0xff);
    if (text.getRed() == text.getGreen() && text.getGreen() == text.getBlue())
    {
        EXPECT_EQ (result.getRed(), result.getGreen());
        EXPECT_EQ (result.getGreen(), result.getBlue());
    }
    else
    {
        // Rounding to 8-bit channels shifts the hue a little, hence the tolerance.
        EXPECT_NEAR (result.getHue(), text.getHue(), 0.02f);
    }

    // It stopped at the first step that reaches the ratio: the step before it did not.
    const auto hi = std::max ({ text.getRed(), text.getGreen(), text.getBlue() });
    const auto lo = std::min ({ text.getRed(), text.getGreen(), text.getBlue() });
    // The walk is repeated below and must hit the result exactly, so hue, saturation and step
    // formula have to match those of reachContrast. Black gets 0 here, which avoids dividing by
    // zero.
    const float s = hi == 0 ? 0.0f : (float) (hi - lo) / (float) hi;
    const float l0 = text.getLightness();
    const bool dark = luminance (row.background) < 0.18f;
    int found = 0;
    // Starts as the text itself, so a result found at step 1 is compared with the colour before
    // any move.
    juce::Colour previous = text;
    for (int i = 1; i <= 100 && found == 0; ++i)
    {
        // Each step covers a hundredth of the way to white on a dark background, or to black on a
        // light one: from 0.5, step 10 gives 0.55 or 0.45.
        const float l = dark ? l0 + (1.0f - l0) * (float) i / 100.0f : l0 * (1.0f - (float) i / 100.0f);
        const auto candidate = juce::Colour::fromHSL (text.getHue(), s, l, 1.0f);
        if (candidate == result)
            found = i;
        else
            previous = candidate;
    }
    ASSERT_GT (found, 0) << "the result is none of the lightness steps";
    EXPECT_LT (ratio (previous, row.background), row.minRatio);
}

INSTANTIATE_TEST_SUITE_P (Legible, ReachTable, ::testing::Values (
    Row { "passingUnchanged", velkP().text, velkP().panel, 5.0f, Expect::unchanged },
    Row { "translucentComesBackOpaque", velkP().text.withAlpha ((juce::uint8) 0x40), velkP().panel, 5.0f, Expect::unchanged },
    Row { "velkDimOnPanel", velkP().dimText, velkP().panel, 5.0f, Expect::lighter },
    Row { "benchDimOnPanel", benchP().dimText, benchP().panel, 5.0f, Expect::lighter },
    Row { "greyOnWhite", juce::Colour (0xff909090), juce::Colours::white, 4.5f, Expect::darker },
    Row { "ratio22OnDark", velkP().dimText, velkP().panel, 22.0f, Expect::white },
    Row { "ratio22OnLight", juce::Colour (0xff808080), juce::Colour (0xffe0e0e0), 22.0f, Expect::black }),
    [] (const auto& info) { return std::string (info.param.name); });

// The colours painters ask for on every paint are the ones reach makes.
TEST (Legible, CachedPanelColoursMatchReach)
{
    for (auto skin : { Skin::velk, Skin::bench })
    {
        const auto& p = getPalette (skin);
        EXPECT_EQ (dimTextOnPanel (skin), velk::morvast::ui::reachContrast (p.dimText, p.panel, 5.0f));
        // Disabled text starts 35 % of the way from the dim colour to the panel and has to reach
        // only 3.
        EXPECT_EQ (disabledTextOnPanel (skin),
                   velk::morvast::ui::reachContrast (p.dimText.interpolatedWith (p.panel, 0.35f), p.panel, 3.0f));
    }
    // If both skins gave the same colour, a cache that ignored the skin would pass the loop above.
    EXPECT_NE (dimTextOnPanel (Skin::velk), dimTextOnPanel (Skin::bench));
    // VELK's dim text on its panel is about 3.6 before it is moved.
    EXPECT_NEAR (ratio (getPalette (Skin::velk).dimText, getPalette (Skin::velk).panel), 3.6f, 0.1f);
}
