// The framework's dialogs in the skin: the alert box, the rows of the file browser, and the ridges of a
// window's resize corner.
#include "ui/look/LookAndFeel.h"

#include "ui/look/Skin.h"

namespace velk::morvast::ui
{

namespace
{
juce::Colour at (juce::Colour c, int alpha) { return c.withAlpha ((juce::uint8) alpha); }

// The width the framework keeps free left of an alert's text when the alert has an icon.
constexpr int alertIconColumn = 80;
} // namespace

// Paints from back to front: ground, border, icon, then the text already laid out by the window.
// The text area passed in is ignored and a box is worked out from the window's bounds instead.
// Ground, border and text ask the alert for their colours, so one set on the alert itself wins;
// only the icon reads the palette directly.
void LookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                juce::TextLayout& textLayout)
{
    const auto& p = currentPalette();
    const auto bounds = alert.getLocalBounds();
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRect (bounds);
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRect (bounds, 1);

    int iconSpace = 0;
    const auto type = alert.getAlertType();
    if (type != juce::MessageBoxIconType::NoIcon)
    {
        // The icon stands in the column the window keeps for it, clear of the border on every side.
        const float size = (float) juce::jlimit (0, 48, juce::jmin (alertIconColumn - 32, bounds.getHeight() - 40));
        // The 80 px column less 16 px on each side allows 48 px at most. A window 70 px high gives
        // 30, and one under 40 px gives 0 instead of a negative size.
        const juce::Rectangle<float> area (16.0f, 20.0f, size, size);
        juce::Path icon;
        const bool warning = type == juce::MessageBoxIconType::WarningIcon;
        if (warning)
            icon.addTriangle (area.getCentreX(), area.getY(), area.getRight(), area.getBottom(), area.getX(),
                              area.getBottom());
        else
            icon.addEllipse (area);

        // The sign is cut out of the shape.
        juce::GlyphArrangement sign;
        // A triangle is narrow at the top, so the warning's sign is centred in a box that starts
        // 15 % lower, 7.2 px for a 48 px icon.
        sign.addFittedText (font (size * 0.7f), warning ? "!" : type == juce::MessageBoxIconType::InfoIcon ? "i" : "?",
                            area.getX(), area.getY() + (warning ? size * 0.15f : 0.0f), area.getWidth(),
                            area.getHeight() - (warning ? size * 0.15f : 0.0f), juce::Justification::centred, 1);
        // The glyph outline is appended to the same path as the shape. Even-odd filling then
        // leaves empty what both cover, so the winding rule has to be set before the fill.
        sign.createPath (icon);
        icon.setUsingNonZeroWinding (false);
        g.setColour (at (warning ? p.warning : p.accent, 0xB3));
        g.fillPath (icon);
        iconSpace = alertIconColumn;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    // A window 400 px wide leaves 310 px for the text beside an icon and 390 px without one. The
    // clamps keep a tiny window from giving a negative size.
    const juce::Rectangle<int> text (bounds.getX() + iconSpace, 30, juce::jmax (0, bounds.getWidth() - iconSpace - 10),
                                     juce::jmax (0, bounds.getHeight() - getAlertWindowButtonHeight() - 20));
    textLayout.draw (g, text.toFloat());
}

void LookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File&,
                                      const juce::String& filename, juce::Image*, const juce::String& fileSizeDescription,
                                      const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected,
                                      int, juce::DirectoryContentsDisplayComponent& list)
{
    const auto& p = currentPalette();
    // The list interface is not itself a component, so the cast looks for the widget behind it,
    // whose own colours come first. If there is none, this look and feel's colour table answers.
    auto* listComponent = dynamic_cast<juce::Component*> (&list);
    auto colour = [&] (int id) { return listComponent != nullptr ? listComponent->findColour (id) : findColour (id); };

    if (isItemSelected)
        g.fillAll (colour (juce::DirectoryContentsDisplayComponent::highlightColourId));
    const auto ink = colour (isItemSelected ? juce::DirectoryContentsDisplayComponent::highlightedTextColourId
                                            : juce::DirectoryContentsDisplayComponent::textColourId);

    // A folder or a sheet, outlined in the row's ink (the framework's pictures are in colours of their own).
    const float h = (float) height;
    const juce::Rectangle<float> mark (9.0f, h * 0.25f, 14.0f, h * 0.5f);
    juce::Path outline;
    if (isDirectory)
    {
        // Drawn clockwise from the bottom left; the first 5 px of the top edge are the tab, which
        // slopes down 2 px to the body.
        outline.startNewSubPath (mark.getX(), mark.getBottom());
        outline.lineTo (mark.getX(), mark.getY());
        outline.lineTo (mark.getX() + 5.0f, mark.getY());
        outline.lineTo (mark.getX() + 7.0f, mark.getY() + 2.0f);
        outline.lineTo (mark.getRight(), mark.getY() + 2.0f);
        outline.lineTo (mark.getRight(), mark.getBottom());
        outline.closeSubPath();
    }
    else
    {
        outline.addRectangle (mark.reduced (2.0f, 0.0f));
    }
    g.setColour (at (ink, 0xB3));
    g.strokePath (outline, juce::PathStrokeType (1.0f));

    const int x = 32;
    g.setColour (ink);
    g.setFont (font (h * 0.7f));
    // Size and date columns need room and mean nothing for a folder. At 500 px the name runs from
    // 32 to 350, the size from 350 to 392 and the date from 400 to 492.
    if (width > 450 && ! isDirectory)
    {
        const int sizeX = juce::roundToInt ((float) width * 0.7f), dateX = juce::roundToInt ((float) width * 0.8f);
        g.drawFittedText (filename, x, 0, sizeX - x, height, juce::Justification::centredLeft, 1);
        g.setFont (font (h * 0.55f));
        g.setColour (isItemSelected ? ink : p.dimText);
        g.drawFittedText (fileSizeDescription, sizeX, 0, dateX - sizeX - 8, height, juce::Justification::centredRight, 1);
        g.drawFittedText (fileTimeDescription, dateX, 0, width - 8 - dateX, height, juce::Justification::centredRight, 1);
    }
    else
    {
        g.drawFittedText (filename, x, 0, width - x, height, juce::Justification::centredLeft, 1);
    }
}

void LookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging)
{
    // Three ridges across the corner, each a lit line over a dark one.
    const auto& p = currentPalette();
    const float thickness = (float) juce::jmin (w, h) * 0.075f;
    const auto lit = isMouseOver || isMouseDragging ? p.text : p.dimText;
    // The steps 0, 0.3, 0.6 and 0.9 give parallel lines that get shorter toward the bottom right
    // corner. In a 20 px square the second runs from (6, 21) to (21, 6).
    for (float i = 0.0f; i < 1.0f; i += 0.3f)
    {
        g.setColour (lit);
        g.drawLine ((float) w * i, (float) h + 1.0f, (float) w + 1.0f, (float) h * i, thickness);
        g.setColour (p.well);
        // Shifted by one thickness, so the dark line lies directly beside the lit one.
        g.drawLine ((float) w * i + thickness, (float) h + 1.0f, (float) w + 1.0f, (float) h * i + thickness, thickness);
    }
}

} // namespace velk::morvast::ui
