#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "ui/look/LookAndFeel.h"

#include <cmath>

using namespace velk::morvast;
using namespace velk::morvast::ui;
using velk::test::canvas;
using velk::test::near;

namespace
{
constexpr int W = 320, H = 40;

struct Drawn
{
    juce::Image image;
    juce::Colour panel, tag;
};

// A panel on the half-pixel bounds (0.5, 0.5): the tag would be (12.5, 10.5, 20, 13), so the pixels of rows
// 11 .. 22 and columns 13 .. 31 are wholly inside it; the heading starts at 38.5 after a tag, else at 12.5.
Drawn drawPanel (LookAndFeel& lnf, const juce::String& title)
{
    const auto& p = currentPalette();
    Drawn d { canvas (W, H, p.background), p.background.overlaidWith (p.panel.withAlpha ((juce::uint8) 0xF5)), {} };
    d.tag = d.panel.overlaidWith (p.text.withAlpha ((juce::uint8) 0xD1));
    juce::Graphics g (d.image);
    lnf.drawPanel (g, { 0.5f, 0.5f, (float) W - 1.0f, (float) H - 1.0f }, 0.0f, title);
    return d;
}

// The tag's first whole row is clear of its digits and of any heading glyph, so a whole row in the tag's
// colour there is the tag.
bool hasTag (const Drawn& d)
{
    for (int x = 13; x < 32; ++x)
        if (! near (d.image.getPixelAt (x, 11), d.tag))
            return false;
    return true;
}

// Pixels of the heading (anything but the panel) between two columns, over the heading's rows.
int inkBetween (const Drawn& d, int from, int to)
{
    int ink = 0;
    for (int y = 9; y < 24; ++y)
        for (int x = from; x < to; ++x)
            ink += near (d.image.getPixelAt (x, y), d.panel, 8) ? 0 : 1;
    return ink;
}

struct PanelRow
{
    const char* title;
    bool tag;
    bool headingAfterTag;   // the heading starts past the tag
    bool heading;
};

class PanelTitles : public ::testing::TestWithParam<PanelRow>
{
protected:
    velk::test::SkinScope scope { Skin::bench };
    LookAndFeel lnf;
};
} // namespace

TEST_P (PanelTitles, TagAndHeading)
{
    const auto row = GetParam();
    const auto d = drawPanel (lnf, row.title);
    EXPECT_EQ (hasTag (d), row.tag);
    if (! row.tag)
    {
        EXPECT_GT (inkBetween (d, 12, 32), 0) << "the heading starts where a tag would be";
    }
    if (row.heading)
    {
        EXPECT_GT (inkBetween (d, 40, 300), 0);
    }
    else
    {
        EXPECT_EQ (inkBetween (d, 34, W - 2), 0);
    }
    if (row.headingAfterTag)
    {
        EXPECT_EQ (inkBetween (d, 33, 37), 0) << "a gap between tag and heading";
    }
    // The outline and fill.
    EXPECT_TRUE (near (d.image.getPixelAt (0, H / 2), currentPalette().outline));
    EXPECT_TRUE (near (d.image.getPixelAt (W - 10, H - 6), d.panel));
}

INSTANTIATE_TEST_SUITE_P (LookAndFeel, PanelTitles, ::testing::Values (
    PanelRow { "07  PAD", true, true, true },
    PanelRow { "RANDOM", false, false, true },
    PanelRow { "0A7 PAD", false, false, true },
    PanelRow { "12", true, false, false }),
    [] (const auto& info) {
        auto name = juce::String (info.param.title).retainCharacters ("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        return "title" + name.toStdString();
    });

// A plate too narrow for its heading keeps it inside: squeezed, not cut short and not over the edge.
TEST (LookAndFeel, NarrowPanelKeepsItsHeadingInside)
{
    velk::test::SkinScope scope (Skin::bench);
    LookAndFeel lnf;
    const auto& p = currentPalette();
    constexpr int narrow = 90;
    Drawn d { canvas (W, H, p.background), p.background.overlaidWith (p.panel.withAlpha ((juce::uint8) 0xF5)), {} };
    {
        juce::Graphics g (d.image);
        lnf.drawPanel (g, { 0.5f, 0.5f, (float) narrow - 1.0f, (float) H - 1.0f }, 0.0f, "05  DAMPER");
    }
    int outside = 0;
    for (int y = 9; y < 24; ++y)
        for (int x = narrow + 1; x < W; ++x)
            outside += near (d.image.getPixelAt (x, y), p.background, 8) ? 0 : 1;
    EXPECT_EQ (outside, 0);
    // The last letter is there: ink reaches the plate's last few columns before its margin.
    EXPECT_GT (inkBetween (d, narrow - 16, narrow - 5), 0);
}

TEST (LookAndFeel, EmptyTitleDrawsOnlyThePanel)
{
    velk::test::SkinScope scope (Skin::bench);
    LookAndFeel lnf;
    const auto d = drawPanel (lnf, "");
    EXPECT_FALSE (hasTag (d));
    EXPECT_EQ (inkBetween (d, 2, W - 2), 0);
}

//==============================================================================
namespace
{
struct TooltipRow
{
    const char* name;
    juce::Point<int> pointer;
    juce::Rectangle<int> area;
    bool left, above;   // the quadrant rule: away from the pointer, toward the middle of the area
    bool clamps;        // the rule's rectangle leaves the area and is pushed back in
};
} // namespace

class TooltipBounds : public ::testing::TestWithParam<TooltipRow> {};

TEST_P (TooltipBounds, ByQuadrantAndKeptInside)
{
    const auto row = GetParam();
    velk::test::SkinScope scope (Skin::bench);
    LookAndFeel lnf;
    // Long enough to wrap at 300 px: the size comes from a layout of more than one line.
    const juce::String text ("PAD  |  RESET  |  THE DOT IN THE MIDDLE, Z / W AT 0, DRIVE OFF, HOLD OFF, "
                             "AND THE TEMPLATE AS IT WAS LAST SAVED");
    const auto layout = lnf.tooltipLayout (text, 300.0f);
    const int w = (int) std::ceil (layout.getWidth()) + 22, h = (int) std::ceil (layout.getHeight()) + 16;
    ASSERT_GT (w, 100);
    ASSERT_LE (w, 322);
    ASSERT_GT (layout.getNumLines(), 1);

    const juce::Point<int> rule (row.left ? row.pointer.x - w - 12 : row.pointer.x + 16,
                                 row.above ? row.pointer.y - h - 8 : row.pointer.y + 20);
    const auto& a = row.area;
    const juce::Point<int> inside (juce::jlimit (a.getX(), a.getX() + juce::jmax (0, a.getWidth() - w), rule.x),
                                   juce::jlimit (a.getY(), a.getY() + juce::jmax (0, a.getHeight() - h), rule.y));

    const auto r = lnf.getTooltipBounds (text, row.pointer, row.area);
    EXPECT_EQ (r.getPosition(), inside) << r.toString();
    EXPECT_EQ (row.clamps, inside != rule) << r.toString();
    EXPECT_EQ (r.getWidth(), juce::jmin (w, a.getWidth()));
    EXPECT_EQ (r.getHeight(), juce::jmin (h, a.getHeight()));
    EXPECT_TRUE (a.contains (r)) << r.toString();
}

INSTANTIATE_TEST_SUITE_P (LookAndFeel, TooltipBounds, ::testing::Values (
    TooltipRow { "upperLeft", { 200, 150 }, { 0, 0, 1600, 900 }, false, false, false },
    TooltipRow { "upperRight", { 1400, 150 }, { 0, 0, 1600, 900 }, true, false, false },
    TooltipRow { "lowerLeft", { 200, 800 }, { 0, 0, 1600, 900 }, false, true, false },
    TooltipRow { "lowerRight", { 1400, 800 }, { 0, 0, 1600, 900 }, true, true, false },
    TooltipRow { "secondScreen", { 3000, 800 }, { 1600, 100, 1600, 900 }, true, true, false },
    TooltipRow { "rightOfMiddleNearLeftEdge", { 360, 890 }, { 0, 0, 700, 1000 }, true, true, false },
    TooltipRow { "pushedBackFromTheLeft", { 110, 150 }, { 0, 0, 200, 900 }, true, false, true },
    TooltipRow { "pushedBackFromTheRight", { 95, 150 }, { 0, 0, 200, 900 }, false, false, true },
    TooltipRow { "pushedDownFromTheTop", { 200, 40 }, { 0, 0, 1600, 60 }, false, true, true },
    TooltipRow { "cutToATinyArea", { 55, 62 }, { 50, 60, 20, 10 }, false, false, true }),
    [] (const auto& info) { return std::string (info.param.name); });
