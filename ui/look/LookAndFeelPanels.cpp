// Titled panels and tooltips of the look and feel.
#include "ui/look/LookAndFeel.h"

#include "ui/look/ClipPainting.h"
#include "ui/look/Skin.h"

#include <cmath>

namespace velk::morvast::ui
{

namespace
{
juce::Colour at (juce::Colour c, int alpha) { return c.withAlpha ((juce::uint8) alpha); }
} // namespace

void LookAndFeel::drawPanel (juce::Graphics& g, juce::Rectangle<float> r, float, const juce::String& title) const
{
    const auto& p = currentPalette();
    g.setColour (at (p.panel, 0xF5));
    g.fillRect (r);
    g.setColour (p.outline);
    drawOutline (g, r.expanded (0.5f), 1.0f);

    // The tag and heading sit in the panel's top 30 px.
    if (title.isEmpty() || ! touches (g, r.withHeight (30.0f)))
        return;

    // "07  PAD": the number goes into the tag, the rest is the heading. A first word that is not all
    // digits is no number: the whole title is the heading.
    juce::String number = title.upToFirstOccurrenceOf (" ", false, false);
    juce::String text = title.fromFirstOccurrenceOf (" ", false, false).trim();
    if (number.isEmpty() || ! number.containsOnly ("0123456789"))
    {
        number = {};
        text = title;
    }

    const float px = r.getX() + 12.0f, py = r.getY() + 10.0f;
    float headingX = px;
    if (number.isNotEmpty())
    {
        g.setColour (at (p.text, 0xD1));
        g.fillRect (px, py, 20.0f, 13.0f);
        g.setColour (p.well);
        g.setFont (data (10.0f));
        g.drawText (number, juce::Rectangle<float> (px, py, 20.0f, 13.0f), juce::Justification::centred, false);
        headingX = px + 26.0f;
    }

    if (text.isNotEmpty())
    {
        // A narrow plate squeezes its heading a little rather than letting it run over the edge.
        const float room = juce::jmin (300.0f, r.getRight() - 6.0f - headingX);
        auto f = heading (10.5f);
        const float width = f.getStringWidthFloat (text);
        if (width > room && room > 0.0f)
            f.setHorizontalScale (f.getHorizontalScale() * juce::jmax (0.6f, room / width));
        g.setColour (at (p.text, 0xCC));
        g.setFont (f);
        g.drawText (text, juce::Rectangle<float> (headingX, py - 1.0f, juce::jmax (0.0f, room), 15.0f),
                    juce::Justification::centredLeft, true);
    }
}

juce::TextLayout LookAndFeel::tooltipLayout (const juce::String& text, float maxWidth) const
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::topLeft);
    s.setWordWrap (juce::AttributedString::byWord);
    s.append (text, font (13.5f), currentPalette().text);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (s, maxWidth);
    return layout;
}

juce::Rectangle<int> LookAndFeel::getTooltipBounds (const juce::String& text, juce::Point<int> screenPos,
                                                    juce::Rectangle<int> area)
{
    const auto layout = tooltipLayout (text, 300.0f);
    const int w = (int) std::ceil (layout.getWidth()) + 22;
    const int h = (int) std::ceil (layout.getHeight()) + 16;

    // Away from the pointer, toward the middle of the area.
    const auto middle = area.toFloat().getCentre();
    int x = (float) screenPos.x > middle.x ? screenPos.x - w - 12 : screenPos.x + 16;
    int y = (float) screenPos.y > middle.y ? screenPos.y - h - 8 : screenPos.y + 20;

    x = juce::jlimit (area.getX(), area.getX() + juce::jmax (0, area.getWidth() - w), x);
    y = juce::jlimit (area.getY(), area.getY() + juce::jmax (0, area.getHeight() - h), y);
    return { x, y, juce::jmin (w, area.getWidth()), juce::jmin (h, area.getHeight()) };
}

void LookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto& p = currentPalette();
    g.setColour (p.well);
    g.fillRect (0, 0, width, height);
    g.setColour (at (p.text, 0x66));
    g.drawRect (0, 0, width, height, 1);
    g.fillRect (0, 0, 3, height);

    tooltipLayout (text, (float) juce::jmax (width - 22, 1))
        .draw (g, { 11.0f, 8.0f, (float) juce::jmax (width - 22, 0), (float) juce::jmax (height - 16, 0) });
}

} // namespace velk::morvast::ui
