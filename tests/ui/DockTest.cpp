// The dock base on its own: where ESC and the CLOSE key go, and the frame it paints.

#include <gtest/gtest.h>

#include "ui/docks/Dock.h"
#include "UiTestSupport.h"

using velk::morvast::ui::Dock;

namespace
{
// The smallest dock: nothing but the frame, on a given ground.
struct BareDock : Dock
{
    BareDock (juce::uint8 alpha, juce::Colour g) : Dock ("BARE", alpha), ground (g) {}
    void paint (juce::Graphics& g) override { paintFrame (g, ground); }
    juce::Colour ground;
};

juce::KeyPress esc (int mods = 0) { return { juce::KeyPress::escapeKey, juce::ModifierKeys (mods), 0 }; }
} // namespace

// ESC without modifiers goes to the window's ladder when there is one, else it closes; with any modifier
// (or any other key) the dock leaves it to its parent. CLOSE always asks to close.
TEST (Dock, EscapeAndClose)
{
    using M = juce::ModifierKeys;
    struct Row
    {
        juce::KeyPress key;
        bool ladder;
        bool taken;
        const char* heard;
    };
    const Row rows[] = {
        { esc(), true, true, "escape" },
        { esc(), false, true, "close" },
        { esc (M::shiftModifier), true, false, "" },
        { esc (M::ctrlModifier), true, false, "" },
        { esc (M::altModifier), false, false, "" },
        { esc (M::commandModifier), false, false, "" },
        { juce::KeyPress (juce::KeyPress::returnKey), true, false, "" },
        { juce::KeyPress ('x'), false, false, "" },
    };
    for (const auto& row : rows)
    {
        BareDock dock (0xF5, juce::Colours::black);
        juce::StringArray heard;
        dock.onClose = [&heard] { heard.add ("close"); };
        if (row.ladder)
            dock.onEscape = [&heard] { heard.add ("escape"); };
        EXPECT_EQ (dock.keyPressed (row.key), row.taken) << row.key.getTextDescription();
        EXPECT_EQ (heard.joinIntoString (" "), row.heard) << row.key.getTextDescription();

        heard.clear();
        ASSERT_TRUE (dock.closeKey.onClick != nullptr);
        dock.closeKey.onClick();
        EXPECT_EQ (heard.joinIntoString (" "), "close");
    }

    // Nobody listening: ESC is still the dock's, and neither it nor CLOSE fails.
    BareDock alone (0xF5, juce::Colours::black);
    EXPECT_TRUE (alone.keyPressed (esc()));
    alone.closeKey.onClick();
}

// The frame: the ground in the colour given, as see-through as the dock asks (all that shows without the
// window's look), and under the look its panel over that ground, with the title (ink in the title's
// corner that the panel alone does not have).
TEST (Dock, PaintsItsFrame)
{
    const auto snapshot = [] (Dock& dock) { return dock.createComponentSnapshot (dock.getLocalBounds(), true, 1.0f); };
    for (auto skin : { velk::morvast::ui::Skin::bench, velk::morvast::ui::Skin::velk })
    {
        velk::test::SkinScope scope (skin);
        const auto& palette = velk::morvast::ui::currentPalette();
        const auto ground = palette.background;
        for (const juce::uint8 alpha : { (juce::uint8) 0xF0, (juce::uint8) 0xF5 })
        {
            BareDock dock (alpha, ground);
            dock.setSize (320, 200);
            const auto bare = snapshot (dock);
            EXPECT_TRUE (velk::test::near (bare.getPixelAt (160, 150), ground.withAlpha (alpha), 1))
                << bare.getPixelAt (160, 150).toDisplayString (true).toStdString();

            velk::morvast::ui::LookAndFeel look;
            dock.setLookAndFeel (&look);
            const auto image = snapshot (dock);
            dock.setLookAndFeel (nullptr);
            const auto panel = ground.withAlpha (alpha).overlaidWith (palette.panel.withAlpha ((juce::uint8) 0xF5));
            EXPECT_TRUE (velk::test::near (image.getPixelAt (160, 150), panel, 2))
                << image.getPixelAt (160, 150).toDisplayString (true).toStdString();

            int ink = 0;
            for (int y = 4; y < 36; ++y)
                for (int x = 4; x < 120; ++x)
                    ink += velk::test::near (image.getPixelAt (x, y), panel, 24) ? 0 : 1;
            EXPECT_GT (ink, 20) << "no title drawn";
        }
    }
}
