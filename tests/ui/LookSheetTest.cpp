/*
 * Renders the look sheet for both skins, in memory and as PNG files, and checks sizes, a few
 * telling pixels and that the caller's skin survives. Probes are placed by the sheet's own
 * dimensions or on the first panel, so moving the layout can invalidate them.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "ui/look/LookSheet.h"

using namespace velk::morvast;
using namespace velk::morvast::ui;

TEST (LookSheet, RendersEachSkinAndPutsTheSkinBack)
{
    velk::test::SkinScope scope (Skin::velk);
    const auto benchSheet = ui::renderLookSheet (Skin::bench);
    // Checked before the second sheet is made: rendering velk could leave velk current and hide a
    // skin that was not put back.
    EXPECT_EQ (currentSkin(), (int) Skin::velk);
    const auto velkSheet = ui::renderLookSheet (Skin::velk);

    ASSERT_EQ (benchSheet.getWidth(), ui::LookSheet::sheetWidth);
    ASSERT_EQ (benchSheet.getHeight(), ui::LookSheet::sheetHeight);
    // The sheet's background is the skin's.
    EXPECT_EQ (benchSheet.getPixelAt (3, ui::LookSheet::sheetHeight - 3), getPalette (Skin::bench).background);
    EXPECT_EQ (velkSheet.getPixelAt (3, ui::LookSheet::sheetHeight - 3), getPalette (Skin::velk).background);
    // What is drawn later (the menu's own fill) covers nothing drawn before it: the first panel's fill stays.
    for (auto [sheet, skin] : { std::pair { &benchSheet, Skin::bench }, std::pair { &velkSheet, Skin::velk } })
    {
        const auto& p = getPalette (skin);
        EXPECT_TRUE (velk::test::near (sheet->getPixelAt (20, 250), velk::test::over (p.background, p.panel, 0xF5)));
    }

    const auto doubled = ui::renderLookSheet (Skin::bench, 2.0f);
    EXPECT_EQ (doubled.getWidth(), 2 * ui::LookSheet::sheetWidth);
}

TEST (LookSheet, WritesBothPngs)
{
    // Only picks an unused name; the folder does not exist yet, so writeLookSheets has to create
    // it.
    const auto folder = juce::File::createTempFile ("looksheet");
    ASSERT_TRUE (ui::writeLookSheets (folder));
    for (auto name : { "look-sheet-bench.png", "look-sheet-velk.png" })
    {
        const auto image = juce::ImageFileFormat::loadFrom (folder.getChildFile (name));
        ASSERT_TRUE (image.isValid()) << name;
        EXPECT_EQ (image.getWidth(), ui::LookSheet::sheetWidth) << name;
    }
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), 2);

    // A folder that cannot be made is a failure, not a success.
    const auto blocker = folder.getChildFile ("look-sheet-bench.png");
    // The parent here is the PNG just written, and a folder cannot be made inside a file. The
    // cleanup therefore comes after this check.
    EXPECT_FALSE (ui::writeLookSheets (blocker.getChildFile ("inside")));
    folder.deleteRecursively();
}
