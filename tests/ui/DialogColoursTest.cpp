// The framework's dialogs and scrollbars as the look and feel draws them: in each skin, every colour on
// them is the skin's (a palette colour, or a mix of two, as smoothed edges and see-through fills give),
// and the alert's icon stands inside the alert's border.

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "support/MessagePump.h"
#include "support/XWindowImage.h"

using namespace velk::morvast;
using namespace velk::morvast::ui;

namespace
{
// Whether a colour lies on the line between two colours of the skin, within `tolerance` per channel.
// The colours of a skin are its palette's and the two made legible from its dim text on its panels.
bool ofTheSkin (juce::Colour c, Skin skin, int tolerance = 8)
{
    const auto& p = getPalette (skin);
    const juce::Colour colours[] = { p.background, p.panel,   p.outline, p.well,    p.button,
                                     p.shade,      p.edge,    p.dimText, p.text,    p.accent,
                                     p.accent2,    p.warning, dimTextOnPanel (skin), disabledTextOnPanel (skin) };
    const float cr = c.getRed(), cg = c.getGreen(), cb = c.getBlue();
    for (const auto a : colours)
        for (const auto b : colours)
        {
            const float ar = a.getRed(), ag = a.getGreen(), ab = a.getBlue();
            const float dr = (float) b.getRed() - ar, dg = (float) b.getGreen() - ag, db = (float) b.getBlue() - ab;
            const float length = dr * dr + dg * dg + db * db;
            const float t = length > 0.0f ? juce::jlimit (0.0f, 1.0f, ((cr - ar) * dr + (cg - ag) * dg + (cb - ab) * db) / length)
                                          : 0.0f;
            if (std::abs (ar + t * dr - cr) <= (float) tolerance && std::abs (ag + t * dg - cg) <= (float) tolerance
                && std::abs (ab + t * db - cb) <= (float) tolerance)
                return true;
        }
    return false;
}

// How many pixels are no colour of the skin; the first one found is described in `example`.
int foreignPixels (const juce::Image& image, Skin skin, juce::String& example)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (! ofTheSkin (c, skin))
            {
                if (count++ == 0)
                    example = c.toDisplayString (false) + " at " + juce::String (x) + ", " + juce::String (y);
            }
        }
    return count;
}

// A folder with more files than its list shows at once (so the list scrolls) and two subfolders.
juce::File crowdedFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velk-dialog-colours");
    folder.deleteRecursively();
    folder.createDirectory();
    folder.getChildFile ("DRUMS").createDirectory();
    folder.getChildFile ("TAKES").createDirectory();
    for (int i = 0; i < 40; ++i)
        folder.getChildFile ("KIT " + juce::String (i + 1) + ".morvast").replaceWithText ("<x/>");
    return folder;
}

const char* nameOf (Skin skin) { return skin == Skin::bench ? "bench" : "velk"; }
} // namespace

// The REPLACE question as the editor asks it, in each skin.
TEST (DialogColours, AlertInSkinColoursWithItsIconInside)
{
    for (auto skin : { Skin::bench, Skin::velk })
    {
        SCOPED_TRACE (nameOf (skin));
        velk::test::SkinScope scope (skin);
        LookAndFeel look;
        std::unique_ptr<juce::AlertWindow> alert (look.createAlertWindow (
            "VELK MORVAST", "REPLACE KICK?", "YES", "NO", {}, juce::MessageBoxIconType::QuestionIcon, 2, nullptr));
        alert->setLookAndFeel (&look);
        const auto image = alert->createComponentSnapshot (alert->getLocalBounds());
        velk::test::saveScreenshot (image, juce::String ("alert-") + nameOf (skin) + ".png");

        const auto& p = getPalette (skin);
        juce::String example;
        EXPECT_EQ (foreignPixels (image, skin, example), 0) << example;

        // The border is whole, and a margin inside it is bare panel on the icon's sides.
        const int w = image.getWidth(), h = image.getHeight();
        int brokenBorder = 0, inMargin = 0;
        for (int x = 0; x < w; ++x)
            for (int y : { 0, h - 1 })
                brokenBorder += velk::test::near (image.getPixelAt (x, y), p.outline, 3) ? 0 : 1;
        for (int y = 0; y < h; ++y)
            for (int x : { 0, w - 1 })
                brokenBorder += velk::test::near (image.getPixelAt (x, y), p.outline, 3) ? 0 : 1;
        for (int y = 1; y < h - 1; ++y)
            for (int x = 1; x < 8; ++x)
                inMargin += velk::test::near (image.getPixelAt (x, y), p.panel, 3) ? 0 : 1;
        for (int y = 1; y < 8; ++y)
            for (int x = 1; x < w - 1; ++x)
                inMargin += velk::test::near (image.getPixelAt (x, y), p.panel, 3) ? 0 : 1;
        EXPECT_EQ (brokenBorder, 0);
        EXPECT_EQ (inMargin, 0);

        // The icon is there, in the column left of the text.
        int icon = 0;
        for (int y = 8; y < h - 8; ++y)
            for (int x = 8; x < 76; ++x)
                icon += velk::test::near (image.getPixelAt (x, y), p.panel, 3) ? 0 : 1;
        EXPECT_GT (icon, 300);
        alert->setLookAndFeel (nullptr);
    }
}

// The save dialog the editor's file seam shows, over a folder that scrolls, with one file selected: its
// list, scrollbar, path and name boxes and keys are all in the skin.
TEST (DialogColours, FileDialogAndScrollbarInSkinColours)
{
    const auto folder = crowdedFolder();
    for (auto skin : { Skin::bench, Skin::velk })
    {
        SCOPED_TRACE (nameOf (skin));
        velk::test::SkinScope scope (skin);
        LookAndFeel look;
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
        {
            juce::Component host;
            host.setSize (900, 700);
            juce::FileBrowserComponent browser (juce::FileBrowserComponent::saveMode
                                                    | juce::FileBrowserComponent::canSelectFiles
                                                    | juce::FileBrowserComponent::warnAboutOverwriting,
                                                folder.getChildFile ("KIT 1.morvast"), nullptr, nullptr);
            juce::FileChooserDialogBox box ("SAVE PRESET", {}, browser, true,
                                            browser.findColour (juce::AlertWindow::backgroundColourId), &host);
            box.setBounds (0, 0, 600, 500);

            auto* list = dynamic_cast<juce::ListBox*> (browser.getDisplayComponent());
            ASSERT_NE (list, nullptr);
            ASSERT_TRUE (velk::test::pumpUntil ([&] {
                return list->getModel() != nullptr && list->getModel()->getNumRows() >= 42;
            }));
            list->selectRow (3);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
            auto& scrollbar = list->getVerticalScrollBar();
            ASSERT_TRUE (scrollbar.isVisible());

            const auto image = box.createComponentSnapshot (box.getLocalBounds());
            velk::test::saveScreenshot (image, juce::String ("file-dialog-") + nameOf (skin) + ".png");
            const auto& p = getPalette (skin);
            juce::String example;
            EXPECT_EQ (foreignPixels (image, skin, example), 0) << example;

            // The scrollbar's thumb is drawn, in the skin's shade.
            const auto bar = box.getLocalArea (&scrollbar, scrollbar.getLocalBounds());
            int thumb = 0;
            for (int y = bar.getY(); y < bar.getBottom(); ++y)
                for (int x = bar.getX(); x < bar.getRight(); ++x)
                    thumb += velk::test::near (image.getPixelAt (x, y), p.shade, 3) ? 1 : 0;
            EXPECT_GT (thumb, 40);
        }
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }
    folder.deleteRecursively();
}
