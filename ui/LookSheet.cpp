/*
 * Renders a sheet component off screen in a chosen skin and saves one PNG per skin. The skin is
 * global state that painting reads, so rendering switches it, takes the snapshot and puts the old
 * one back.
 */
#include "ui/LookSheet.h"

namespace velk::morvast::ui
{

LookSheet::LookSheet (LookAndFeel& lookAndFeel)
    : lnf (lookAndFeel)
{
    setLookAndFeel (&lnf);
    setSize (sheetWidth, sheetHeight);
}

LookSheet::~LookSheet()
{
    // The look is owned by the caller, so the component lets go of it before either is destroyed.
    setLookAndFeel (nullptr);
}

void LookSheet::paint (juce::Graphics& g)
{
    g.fillAll (currentPalette().background);
}

void LookSheet::resized() {}

juce::Image renderLookSheet (Skin skin, float scale)
{
    const int previous = currentSkin();
    currentSkin() = skin;
    juce::Image image;
    {
        // Built after the skin switch and destroyed before the restore, so the sheet's whole life
        // falls under the requested skin.
        LookAndFeel lookAndFeel;
        LookSheet sheet (lookAndFeel);
        image = sheet.createComponentSnapshot (sheet.getLocalBounds(), true, scale);
    }
    currentSkin() = previous;
    return image;
}

bool writeLookSheets (const juce::File& folder)
{
    if (! folder.createDirectory())
        return false;

    bool ok = true;
    for (auto [skin, name] : { std::pair { bench, "look-sheet-bench.png" }, std::pair { velk, "look-sheet-velk.png" } })
    {
        const auto target = folder.getChildFile (name);
        const auto temporary = target.getSiblingFile (juce::String (name) + ".tmp");
        juce::PNGImageFormat png;
        bool written = false;
        {
            juce::FileOutputStream out (temporary);
            // A JUCE file stream opens at the end of an existing file, so a leftover temporary
            // must be rewound and cut first.
            written = out.openedOk() && out.setPosition (0) && out.truncate().wasOk()
                      && png.writeImageToStream (renderLookSheet (skin), out);
            // Buffered bytes may fail only when they reach the disk, so the status is read after
            // the flush.
            out.flush();
            written = written && out.getStatus().wasOk();
        }
        // The stream has closed by now, and a failed write never replaces the earlier picture.
        written = written && temporary.replaceFileIn (target);
        if (! written)
            temporary.deleteFile();
        ok = ok && written;
    }
    return ok;
}

} // namespace velk::morvast::ui
