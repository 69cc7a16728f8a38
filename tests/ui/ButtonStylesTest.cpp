/*
 * Draws an 80 x 24 toggle button into an off-screen image for each tested "style" value and checks
 * the resulting pixels against the palette, once per skin. The fixture puts the skin in place and
 * supplies the look-and-feel and the palette; drawButton then sets up a fresh button, calls the
 * two painting methods directly and returns the picture. Tests either compare whole pictures or
 * sample a few pixels whose expected colour is worked out from the canvas colour and the palette.
 * Where a sampled pixel could fall under the label, the text is left out.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "ui/look/LookAndFeel.h"

using namespace velk::morvast;
using namespace velk::morvast::ui;
using velk::test::canvas;
using velk::test::near;
using velk::test::over;

namespace
{
constexpr int W = 80, H = 24;

struct State
{
    bool on, highlighted, down;
};

// The pressed state appears only together with the highlighted one, so six combinations stand for
// the eight possible.
const State allStates[] = { { false, false, false }, { false, true, false }, { false, true, true },
                            { true, false, false },  { true, true, false },  { true, true, true } };

// One button drawn the way TextButton paints itself: background, then text.
juce::Image drawButton (LookAndFeel& lnf, const juce::String& style, State s, juce::Colour base,
                        bool withText = true)
{
    juce::TextButton button ("PLAY");
    button.setSize (W, H);
    // The style travels as a component property, so it must be set before the painting calls
    // below.
    button.getProperties().set ("style", style);
    button.setToggleState (s.on, juce::dontSendNotification);

    auto image = canvas (W, H, base);
    juce::Graphics g (image);
    // Red is passed as the background colour while the tests expect palette colours, so a style
    // that painted with this argument would show up in the sampled pixels.
    lnf.drawButtonBackground (g, button, juce::Colours::red, s.highlighted, s.down);
    if (withText)
        lnf.drawButtonText (g, button, s.highlighted, s.down);
    return image;
}

class ButtonStyles : public ::testing::TestWithParam<Skin>
{
protected:
    // Members are built in declaration order, so the scope gets the skin before the look-and-feel
    // is constructed and outlives it on the way out. Keep the scope declared first.
    ButtonStyles() : scope (GetParam()) {}
    velk::test::SkinScope scope;
    LookAndFeel lnf;
    const Palette& p = getPalette (GetParam());
};
} // namespace

TEST_P (ButtonStyles, UnknownStyleIsPixelIdenticalToPill)
{
    for (auto s : allStates)
    {
        const auto pill = drawButton (lnf, "pill", s, p.panel);
        EXPECT_TRUE (velk::test::sameImage (drawButton (lnf, "shiny", s, p.panel), pill));
        EXPECT_TRUE (velk::test::sameImage (drawButton (lnf, "", s, p.panel), pill));
    }
    // The comparison tells styles apart: a lamp is not a pill.
    EXPECT_FALSE (velk::test::sameImage (drawButton (lnf, "lamp", { true, false, false }, p.panel),
                                         drawButton (lnf, "pill", { true, false, false }, p.panel)));
}

TEST_P (ButtonStyles, PresetDrawsNoBackground)
{
    // On a fully transparent canvas an untouched pixel reads exactly 0, so even a faint fill would
    // be caught.
    const auto clear = juce::Colours::transparentBlack;
    for (auto s : allStates)
    {
        const auto image = drawButton (lnf, "preset", s, clear, false);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                ASSERT_EQ (image.getPixelAt (x, y).getARGB(), 0u) << x << "," << y;
    }
}

TEST_P (ButtonStyles, TabShowsABarAtTheBottomOnlyWhenOn)
{
    const auto on = drawButton (lnf, "tab", { true, false, false }, p.panel, false);
    // The off button is hovered here, so the test also shows that hovering alone brings up no bar.
    const auto off = drawButton (lnf, "tab", { false, true, false }, p.panel, false);
    // 20 x 2 centred at the bottom edge.
    for (int x : { W / 2 - 9, W / 2, W / 2 + 8 })
    {
        EXPECT_TRUE (near (on.getPixelAt (x, H - 2), p.text)) << x;
        EXPECT_TRUE (near (off.getPixelAt (x, H - 2), p.panel)) << x;
    }
    // The bar covers columns 30 to 49 and rows 22 and 23. Columns 27 and 52 lie just past its
    // ends, row 19 just above it, and row 2 is near the top.
    for (auto point : { juce::Point<int> (W / 2 - 13, H - 2), juce::Point<int> (W / 2 + 12, H - 2),
                        juce::Point<int> (W / 2, H - 5), juce::Point<int> (W / 2, 2) })
        EXPECT_TRUE (near (on.getPixelAt (point.x, point.y), p.panel)) << point.toString();
}

TEST_P (ButtonStyles, LampOnAndOff)
{
    const auto on = drawButton (lnf, "lamp", { true, false, false }, p.panel, false);
    const auto off = drawButton (lnf, "lamp", { false, false, false }, p.panel, false);

    // On: a dark lamp on an accent fill.
    EXPECT_TRUE (near (on.getPixelAt (6, H / 2), p.well));
    EXPECT_TRUE (near (on.getPixelAt (W - 10, H / 2), over (p.panel, p.accent, 0xD9)));
    // Off: a faint accent lamp on a field.
    EXPECT_TRUE (near (off.getPixelAt (6, H / 2), over (p.well, p.accent, 0x73)));
    EXPECT_TRUE (near (off.getPixelAt (W - 10, H / 2), p.well));
    EXPECT_TRUE (near (off.getPixelAt (0, H / 2), p.outline));
}

// The columns a button's text marks on a plain canvas: its first and one past its last.
juce::Range<int> textColumns (const juce::Image& image, juce::Colour base)
{
    // These starting values are swapped on purpose: with no marked pixel the range would run from
    // 80 to 0, which juce::Range turns into an empty range at 80.
    int first = image.getWidth(), last = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) != base)
            {
                first = juce::jmin (first, x);
                last = juce::jmax (last, x);
            }
    return { first, last + 1 };
}

TEST_P (ButtonStyles, LampTextIsCentredInTheRoomAfterTheLamp)
{
    // Text only, so the marks are the text's: a lamp's area starts 6 px in and ends at the right edge, so
    // its text sits 3 px right of a pill's.
    for (bool on : { false, true })
    {
        juce::TextButton pill ("PLAY"), lamp ("PLAY");
        for (auto* b : { &pill, &lamp })
        {
            b->setSize (W, H);
            b->setToggleState (on, juce::dontSendNotification);
        }
        lamp.getProperties().set ("style", "lamp");
        const auto drawText = [&] (juce::TextButton& b) {
            auto image = canvas (W, H, p.panel);
            juce::Graphics g (image);
            lnf.drawButtonText (g, b, false, false);
            return textColumns (image, p.panel);
        };
        const auto pillText = drawText (pill), lampText = drawText (lamp);
        ASSERT_FALSE (pillText.isEmpty());
        // Both ends must shift by the same 3 px, give or take one for rounding, which shows the
        // label was moved and not squeezed.
        EXPECT_NEAR (lampText.getStart() - pillText.getStart(), 3, 1) << on;
        EXPECT_NEAR (lampText.getEnd() - pillText.getEnd(), 3, 1) << on;
    }
}

TEST_P (ButtonStyles, PillOnIsLitAndOffIsAField)
{
    // The centre pixel is sampled below, where the label would otherwise cover the fill.
    const auto on = drawButton (lnf, "pill", { true, false, false }, p.panel, false);
    const auto off = drawButton (lnf, "pill", { false, false, false }, p.panel, false);
    const auto hover = drawButton (lnf, "pill", { false, true, false }, p.panel, false);
    EXPECT_TRUE (near (on.getPixelAt (W / 2, H / 2), over (p.panel, p.text, 0xD9)));
    EXPECT_TRUE (near (off.getPixelAt (W / 2, H / 2), p.well));
    EXPECT_TRUE (near (off.getPixelAt (W / 2, 0), p.outline));
    EXPECT_TRUE (near (hover.getPixelAt (W / 2, H / 2), p.button.brighter (0.06f)));
    // The field's fill covers half of the edge pixels (its bounds are inset by half a pixel); the
    // translucent outline lies over that.
    const auto halfFilled = p.panel.interpolatedWith (p.button.brighter (0.06f), 0.5f);
    EXPECT_TRUE (near (hover.getPixelAt (W / 2, 0), over (halfFilled, p.text, 0x73)));
}

TEST_P (ButtonStyles, IconStyleShadesOnlyUnderThePointer)
{
    // This button is switched on but not hovered, so being on must leave the panel colour
    // untouched.
    const auto plain = drawButton (lnf, "icon", { true, false, false }, p.panel, false);
    const auto hover = drawButton (lnf, "icon", { false, true, false }, p.panel, false);
    EXPECT_TRUE (near (plain.getPixelAt (W / 2, H / 2), p.panel));
    EXPECT_TRUE (near (hover.getPixelAt (W / 2, H / 2), over (p.panel, p.text, 0x14)));
}

// Each test runs once per skin, with names such as LookAndFeel/ButtonStyles.LampOnAndOff/Bench.
// Names must be unique, so another skin in the list needs its own branch in the naming lambda.
INSTANTIATE_TEST_SUITE_P (LookAndFeel, ButtonStyles, ::testing::Values (Skin::bench, Skin::velk),
                          [] (const auto& info) { return info.param == Skin::bench ? "Bench" : "Velk"; });
