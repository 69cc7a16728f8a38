/*
 * Checks the two skins' palettes against fixed colour values, then checks that a LookAndFeel
 * carries those colours in the JUCE colour ids. The palette tests read getPalette directly and
 * touch no shared state. The others depend on the value behind currentSkin(), which is shared by
 * the tests in one process: one reads it as found, the other changes it and reads the result back
 * through findColour. Expected values in that last test come from getPalette, so a wrong palette
 * entry shows up in the table test and not there.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/Skin.h"

using namespace velk::morvast;
using namespace velk::morvast::ui;

namespace
{
struct PaletteRow
{
    const char* field;
    // A pointer to member lets one row read the same field out of both palettes.
    juce::Colour Palette::*member;
    // Written as 0xRRGGBB with no alpha; the test ORs in 0xff000000, so 0x1A1917 is compared as
    // 0xFF1A1917 and a palette colour that is not fully opaque fails.
    juce::uint32 velkRgb, benchRgb;
};

const PaletteRow paletteTable[] = {
    { "background", &Palette::background, 0x1A1917, 0x15140F },
    { "panel", &Palette::panel, 0x1F1E1B, 0x1C1A15 },
    { "outline", &Palette::outline, 0x35342F, 0x3A362C },
    { "well", &Palette::well, 0x131211, 0x0F0E0B },
    { "button", &Palette::button, 0x242320, 0x25231C },
    { "shade", &Palette::shade, 0x504F49, 0x57513F },
    { "edge", &Palette::edge, 0x2E2D29, 0x2D2A22 },
    { "dimText", &Palette::dimText, 0x77756B, 0x86806C },
    { "text", &Palette::text, 0xE4E2DA, 0xE9E1CC },
    { "accent", &Palette::accent, 0x9AA88C, 0xE0A24A },
    { "accent2", &Palette::accent2, 0xC46A45, 0x7FA39A },
    { "warning", &Palette::warning, 0xC9A35A, 0xC0603A },
};
} // namespace

TEST (Skin, PalettesEqualTheTable)
{
    for (const auto& row : paletteTable)
    {
        EXPECT_EQ ((getPalette (Skin::velk).*row.member).getARGB(), 0xff000000u | row.velkRgb) << "VELK " << row.field;
        EXPECT_EQ ((getPalette (Skin::bench).*row.member).getARGB(), 0xff000000u | row.benchRgb) << "BENCH " << row.field;
    }
    EXPECT_FALSE (getPalette (Skin::velk).light);
    EXPECT_FALSE (getPalette (Skin::velk).displayHeadings);
    EXPECT_FALSE (getPalette (Skin::bench).light);
    EXPECT_TRUE (getPalette (Skin::bench).displayHeadings);
}

// Any stored number reads as a skin: 1 is BENCH, everything else VELK.
TEST (Skin, GetPaletteOfAnyNumber)
{
    // Addresses are compared, not colours, so getPalette has to return a reference to one lasting
    // object per skin; an equal copy would not pass.
    EXPECT_EQ (&getPalette (static_cast<Skin> (1)), &getPalette (Skin::bench));
    EXPECT_EQ (&getPalette (static_cast<Skin> (0)), &getPalette (Skin::velk));
    EXPECT_EQ (&getPalette (static_cast<Skin> (7)), &getPalette (Skin::velk));
    EXPECT_EQ (&getPalette (static_cast<Skin> (-1)), &getPalette (Skin::velk));
    EXPECT_NE (&getPalette (Skin::velk), &getPalette (Skin::bench));
}

// Sets nothing itself, so it holds only while whatever ran earlier in the process left BENCH as
// the current skin.
TEST (Skin, StartsAsBench)
{
    EXPECT_EQ (currentSkin(), (int) Skin::bench);
}

TEST (Skin, ApplyColoursLeavesTheLastSkinInAllNineteenIds)
{
    struct IdRow
    {
        int id;
        // A function and not a member pointer, because one colour is derived: the highlighted menu
        // background is the text colour at alpha 0xD9, which for VELK gives 0xD9E4E2DA.
        juce::Colour (*value) (const Palette&);
    };
    const IdRow ids[] = {
        { juce::ResizableWindow::backgroundColourId, [] (const Palette& p) { return p.background; } },
        { juce::PopupMenu::backgroundColourId, [] (const Palette& p) { return p.well; } },
        { juce::PopupMenu::textColourId, [] (const Palette& p) { return p.text; } },
        { juce::PopupMenu::headerTextColourId, [] (const Palette& p) { return p.dimText; } },
        { juce::PopupMenu::highlightedBackgroundColourId, [] (const Palette& p) { return p.text.withAlpha ((juce::uint8) 0xD9); } },
        { juce::PopupMenu::highlightedTextColourId, [] (const Palette& p) { return p.well; } },
        { juce::TooltipWindow::backgroundColourId, [] (const Palette& p) { return p.well; } },
        { juce::TooltipWindow::textColourId, [] (const Palette& p) { return p.text; } },
        { juce::AlertWindow::backgroundColourId, [] (const Palette& p) { return p.panel; } },
        { juce::AlertWindow::textColourId, [] (const Palette& p) { return p.text; } },
        { juce::TextEditor::backgroundColourId, [] (const Palette& p) { return p.well; } },
        { juce::TextEditor::textColourId, [] (const Palette& p) { return p.text; } },
        { juce::TextEditor::outlineColourId, [] (const Palette& p) { return p.edge; } },
        { juce::TextEditor::focusedOutlineColourId, [] (const Palette& p) { return p.text; } },
        { juce::TextButton::buttonColourId, [] (const Palette& p) { return p.button; } },
        { juce::TextButton::textColourOffId, [] (const Palette& p) { return p.text; } },
        { juce::ComboBox::textColourId, [] (const Palette& p) { return p.text; } },
        { juce::BubbleComponent::backgroundColourId, [] (const Palette& p) { return p.well; } },
        { juce::BubbleComponent::outlineColourId, [] (const Palette& p) { return p.outline; } },
    };
    ASSERT_EQ (std::size (ids), 19u);

    // The skin must be set before the LookAndFeel is built: the first loop expects VELK colours
    // with no call to applyColours.
    velk::test::SkinScope scope (Skin::velk);
    LookAndFeel lnf;
    for (const auto& row : ids)
        EXPECT_EQ (lnf.findColour (row.id).getARGB(), row.value (getPalette (Skin::velk)).getARGB()) << std::hex << row.id;

    // The same object is recoloured, so an id that applyColours skipped would still hold its VELK
    // colour and fail below, as the window background would at 0xFF1A1917 instead of 0xFF15140F.
    currentSkin() = Skin::bench;
    lnf.applyColours();
    for (const auto& row : ids)
        EXPECT_EQ (lnf.findColour (row.id).getARGB(), row.value (getPalette (Skin::bench)).getARGB()) << std::hex << row.id;
}
