#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "ui/widgets/IconKey.h"
#include "ui/widgets/SkinButton.h"

using namespace velk::morvast;
using namespace velk::morvast::ui;
using velk::morvast::ui::IconKey;
using velk::test::canvas;
using velk::test::near;
using velk::test::over;

namespace
{
constexpr int size = 26;

// On a 26 x 26 key the icon box starts at (6, 6). (15, 11) lies well inside the WXYZ icon's 4 px dot
// (centred at o + (9.24, 5.04)); (4, 13) is background only, left of the icon box.
const juce::Point<int> iconPixel (15, 11), backgroundPixel (4, 13);

juce::Image paintKey (IconKey& key, bool highlighted, bool down, juce::Colour base)
{
    key.setSize (size, size);
    auto image = canvas (size, size, base);
    juce::Graphics g (image);
    key.paintButton (g, highlighted, down);
    return image;
}

juce::Colour pixel (const juce::Image& image, juce::Point<int> at) { return image.getPixelAt (at.x, at.y); }

class IconKeys : public ::testing::TestWithParam<Skin>
{
protected:
    IconKeys() : scope (GetParam()) {}
    velk::test::SkinScope scope;
    const Palette& p = getPalette (GetParam());
};
} // namespace

TEST_P (IconKeys, ForegroundByState)
{
    IconKey key ("WXYZ", 7);
    EXPECT_TRUE (near (pixel (paintKey (key, false, false, p.panel), iconPixel), p.dimText));
    EXPECT_TRUE (near (pixel (paintKey (key, true, false, p.panel), iconPixel), p.text));
    key.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (near (pixel (paintKey (key, true, false, p.panel), iconPixel), p.accent));
}

TEST_P (IconKeys, OnAndDownPaintsTheAccentBackgroundOnce)
{
    IconKey key ("WXYZ", 7);
    key.setToggleState (true, juce::dontSendNotification);
    const auto image = paintKey (key, true, true, p.panel);
    const auto once = over (p.panel, p.accent, 0x33);
    EXPECT_TRUE (near (pixel (image, backgroundPixel), once, 1));
    EXPECT_FALSE (near (pixel (image, backgroundPixel), over (once, p.accent, 0x33), 1));
    EXPECT_TRUE (near (pixel (image, iconPixel), p.accent));

    // Neither on nor down: no background at all.
    IconKey off ("WXYZ", 7);
    EXPECT_EQ (pixel (paintKey (off, true, false, p.panel), backgroundPixel), p.panel);
    // Down alone shades it as well.
    EXPECT_TRUE (near (pixel (paintKey (off, true, true, p.panel), backgroundPixel), once, 1));
}

TEST_P (IconKeys, DisabledDrawsAFaintIconWhateverItsState)
{
    juce::Component parent;
    parent.setSize (100, 100);
    IconKey key ("WXYZ", 7);
    parent.addAndMakeVisible (key);
    parent.setEnabled (false);
    const auto faint = over (p.panel, p.dimText, 0x59);
    EXPECT_TRUE (near (pixel (paintKey (key, true, false, p.panel), iconPixel), faint));
    key.setToggleState (true, juce::dontSendNotification);
    const auto toggled = paintKey (key, false, false, p.panel);
    EXPECT_TRUE (near (pixel (toggled, iconPixel), over (over (p.panel, p.accent, 0x33), p.dimText, 0x59)));
}

TEST_P (IconKeys, IconsOutsideTheEightDrawOnlyTheBackground)
{
    IconKey eight ("?", 8), minus ("?", -1), wxyz ("WXYZ", 7);
    for (auto* key : { &eight, &minus, &wxyz })
        key->setToggleState (true, juce::dontSendNotification);

    const auto background = paintKey (eight, false, false, p.panel);
    EXPECT_TRUE (velk::test::sameImage (paintKey (minus, false, false, p.panel), background));
    EXPECT_FALSE (velk::test::sameImage (paintKey (wxyz, false, false, p.panel), background));
    EXPECT_TRUE (near (pixel (background, iconPixel), over (p.panel, p.accent, 0x33), 1));

    // Off and not down: nothing at all.
    IconKey idle ("?", 8);
    const auto nothing = paintKey (idle, true, false, p.panel);
    EXPECT_TRUE (velk::test::sameImage (nothing, canvas (size, size, p.panel)));
}

// Every icon marks its 14 x 14 box and nothing outside it, but for the arrow heads of UNDO and REDO, whose
// outer corners lie 1.6 px beyond the box's left (UNDO) or right (REDO) side.
TEST_P (IconKeys, EachIconStaysInItsBox)
{
    for (int icon = 0; icon < 8; ++icon)
    {
        IconKey key ("K", icon);
        const auto image = paintKey (key, true, false, p.panel);
        const int left = icon == 1 ? 4 : 5, right = icon == 2 ? 21 : 20;   // the box plus half a line
        int inside = 0, outside = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                const bool marked = image.getPixelAt (x, y) != p.panel;
                const bool inBox = x >= left && x <= right && y >= 5 && y <= 20;
                (inBox ? inside : outside) += marked ? 1 : 0;
            }
        EXPECT_GT (inside, 12) << icon;
        EXPECT_EQ (outside, 0) << icon;
    }
}

TEST_P (IconKeys, SkinKeyIsASquareHalfFilled)
{
    ui::SkinButton skin;
    EXPECT_EQ (skin.getName(), "skin");
    skin.setSize (size, size);
    for (bool highlighted : { false, true })
    {
        auto image = canvas (size, size, p.panel);
        juce::Graphics g (image);
        skin.paintButton (g, highlighted, false);
        const auto colour = highlighted ? p.text : p.dimText;
        // Square from 6.5 to 19.5: the left half filled, the right half hollow inside its outline.
        EXPECT_TRUE (near (image.getPixelAt (9, 13), colour)) << highlighted;
        EXPECT_TRUE (near (image.getPixelAt (16, 13), p.panel)) << highlighted;
        EXPECT_FALSE (near (image.getPixelAt (18, 7), p.panel)) << highlighted;   // the outline's corner
        EXPECT_TRUE (near (image.getPixelAt (2, 2), p.panel)) << highlighted;    // no background
    }
}

INSTANTIATE_TEST_SUITE_P (Ui, IconKeys, ::testing::Values (Skin::bench, Skin::velk),
                          [] (const auto& info) { return info.param == Skin::bench ? "Bench" : "Velk"; });
