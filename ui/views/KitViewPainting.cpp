// How the kit view draws: per row the name cell with its lamp, number and name, then the 16 steps in
// the lane shown, the playing step and the row's end. Colours come from the skin when it paints.
#include "ui/views/KitView.h"
#include "ui/widgets/RepaintChanges.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "ui/look/LookAndFeel.h"
#include "ui/look/Skin.h"

namespace velk::morvast::ui
{

namespace
{
juce::Colour at (juce::Colour c, int alpha) { return c.withAlpha ((juce::uint8) alpha); }

// The selected row's name cell: the button colour brought a little toward white.
juce::Colour lightened (juce::Colour c)
{
    auto up = [] (juce::uint8 v) { return (juce::uint8) juce::roundToInt (255.0f - (255.0f - (float) v) * 0.869565f); };
    return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()), c.getAlpha());
}

// A pad's lamp, brighter as the pad sounds.
juce::Colour lampColour (const velk::morvast::Palette& P, bool on, float padLevel)
{
    const float level = juce::jlimit (0.0f, 1.0f, 3.0f * padLevel);
    return on ? P.accent.withAlpha (0.45f + 0.55f * level) : P.well;
}

// The steps a row plays (a row shorter than 2 plays its first step alone), and the one playing now.
int playedLength (int rowLength) { return std::max (1, std::min (rowLength, velk::morvast::Pattern::numSteps)); }
int playingStep (const velk::morvast::View& view, int length) { return view.step >= 0 ? view.step % length : -1; }

// Bit for bit: a value that is not a number still counts as unchanged.
bool same (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

juce::Font font (const juce::Component& c, float h)
{
    if (auto* lnf = dynamic_cast<velk::morvast::LookAndFeel*> (&c.getLookAndFeel()))
        return lnf->font (h);
    return juce::Font (std::max (14.0f, h));
}

juce::Font data (const juce::Component& c, float h)
{
    if (auto* lnf = dynamic_cast<velk::morvast::LookAndFeel*> (&c.getLookAndFeel()))
        return lnf->data (h);
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), std::max (10.0f, h), juce::Font::plain);
}
} // namespace

void KitView::paint (juce::Graphics& g)
{
    if (! getPattern)
        return;
    const auto& p = getPattern();
    velk::morvast::View view {};
    view.step = -1;
    if (getView)
        getView (view);
    const int selected = getSelectedPad ? getSelectedPad() : 0;
    for (int row = 0; row < velk::morvast::Pattern::numRows; ++row)
        paintRow (g, p, view, row, selected);

    if (lastShown)
        drawnSinceTick.add (changedAreas (*lastShown, shownFrom (p, view, selected)));
}

KitView::Shown KitView::shownFrom (const velk::morvast::Pattern& pattern, const velk::morvast::View& view,
                                   int selected) const
{
    const auto& P = currentPalette();
    Shown s;
    s.lane = lane;
    s.skin = (int) currentSkin();
    s.width = getWidth();
    s.height = getHeight();
    for (int row = 0; row < velk::morvast::Pattern::numRows; ++row)
    {
        auto& r = s.rows[(size_t) row];
        r.name = getPadName ? getPadName (row) : juce::String();
        r.on = isPadOn ? isPadOn (row) : true;
        r.selected = row == selected;
        r.lamp = lampColour (P, r.on, view.padLevel[row]).getARGB();
        r.length = playedLength (pattern.rowLength[row]);
        r.playing = playingStep (view, r.length);
        std::memcpy (r.velocity, pattern.velocity[row], sizeof (r.velocity));
        std::memcpy (r.chance, pattern.chance[row], sizeof (r.chance));
        std::memcpy (r.pitch, pattern.pitch[row], sizeof (r.pitch));
        std::memcpy (r.position, pattern.position[row], sizeof (r.position));
    }
    return s;
}

KitView::Shown KitView::shownNow() const
{
    static const velk::morvast::Pattern empty;
    velk::morvast::View view {};
    view.step = -1;
    if (getView)
        getView (view);
    return shownFrom (getPattern ? getPattern() : empty, view, getSelectedPad ? getSelectedPad() : 0);
}

juce::RectangleList<int> KitView::changedAreas (const Shown& before, const Shown& after) const
{
    juce::RectangleList<int> areas;
    if (before.lane != after.lane || before.skin != after.skin || before.width != after.width
        || before.height != after.height)
    {
        areas.add (getLocalBounds());
        return areas;
    }
    const float rowH = rowHeight(), pitch = rowPitch();
    for (int row = 0; row < velk::morvast::Pattern::numRows; ++row)
    {
        const auto& a = before.rows[(size_t) row];
        const auto& b = after.rows[(size_t) row];
        const float top = (float) row * pitch;
        if (a.name != b.name || a.on != b.on || a.selected != b.selected || a.lamp != b.lamp)
            areas.add (juce::Rectangle<float> (0.0f, top, 150.0f, rowH).getSmallestIntegerContainer().expanded (1));
        if (a.length != b.length)
        {
            // Every step's shade and the row's end mark follow the length.
            areas.add (juce::Rectangle<float> (150.0f, top, (float) getWidth() - 150.0f, rowH)
                           .getSmallestIntegerContainer().expanded (1));
            continue;
        }
        for (int i = 0; i < velk::morvast::Pattern::numSteps; ++i)
            if ((a.playing == i) != (b.playing == i) || ! same (a.velocity[i], b.velocity[i])
                || ! same (a.chance[i], b.chance[i]) || ! same (a.pitch[i], b.pitch[i])
                || ! same (a.position[i], b.position[i]))
                areas.add (cell (row, i).expanded (1));
    }
    areas.clipTo (getLocalBounds());
    return areas;
}

void KitView::repaintChanges()
{
    velk::morvast::ui::repaintChanges (*this, lastShown, drawnSinceTick);
}

void KitView::paintRow (juce::Graphics& g, const velk::morvast::Pattern& pattern, const velk::morvast::View& view,
                        int row, int selected)
{
    const auto& P = currentPalette();
    const float rowH = rowHeight(), pitch = rowPitch();
    const float top = (float) row * pitch;
    const bool on = isPadOn ? isPadOn (row) : true;
    const int y0 = lampTop (row);
    const juce::Rectangle<float> nameCell (0.0f, top, 150.0f, rowH);

    // Name cell, lamp, number and name.
    g.setColour (row == selected ? lightened (P.button) : P.well);
    g.fillRect (nameCell);

    g.setColour (lampColour (P, on, view.padLevel[row]));
    g.fillRect (7.5f, (float) y0 + 2.5f, 7.0f, 7.0f);
    g.setColour (on ? P.accent : P.dimText);
    g.drawRect (juce::Rectangle<float> (5.0f, (float) y0, 12.0f, 12.0f), 1.0f);

    if (row == selected)
    {
        g.setColour (P.accent);
        g.drawRect (nameCell, 1.5f);
    }
    else
    {
        g.setColour (P.outline);
        g.drawRect (nameCell, 1.0f);
    }

    const auto nameColour = on ? P.text : dimTextOnPanel();
    g.setColour (nameColour);
    g.setFont (data (*this, 10.0f));
    g.drawText (juce::String (row + 1), juce::Rectangle<float> (22.0f, top, 14.0f, rowH),
                juce::Justification::centredLeft, false);
    const auto name = getPadName ? getPadName (row) : juce::String();
    g.setFont (font (*this, 12.0f));
    g.drawFittedText (on ? name : "OFF  " + name,
                      { 38, (int) std::nearbyint (top), 110, (int) std::nearbyint (std::max (rowH, 0.0f)) },
                      juce::Justification::centredLeft, 1, 0.7f);

    // The steps. A row shorter than 16 fades the steps it never plays.
    const int len = playedLength (pattern.rowLength[row]);
    const int playing = playingStep (view, len);

    for (int i = 0; i < velk::morvast::Pattern::numSteps; ++i)
    {
        const auto c = cell (row, i);
        const float cx = (float) c.getX(), cy = (float) c.getY(), cw = (float) c.getWidth(), ch = (float) c.getHeight();
        const float iw = std::max (0.0f, cw - 6.0f), ih = std::max (0.0f, ch - 4.0f);
        const juce::Rectangle<float> inner (cx + 3.0f, cy + 2.0f, iw, ih);
        const bool inside = i < len;
        const auto rowColour = inside ? P.text : P.dimText;
        const float vel = pattern.velocity[row][i], chance = pattern.chance[row][i];
        const float semis = pattern.pitch[row][i], position = pattern.position[row][i];

        const auto fill = (i & 4) != 0 ? P.button : P.well;
        g.setColour (inside ? fill : at (fill, 0x59));
        g.fillRect (c);

        if (lane == 2)
        {
            const float mid = cy + 2.0f + ih / 2.0f;
            g.setColour (at (P.dimText, 0x66));
            g.fillRect (cx + 3.0f, mid - 0.5f, iw, 1.0f);
            if (vel > 0.0f)
            {
                g.setColour (at (rowColour, 0x2E));
                g.fillRect (inner);
            }
            if (semis != 0.0f)
            {
                const float barH = std::max (ih / 2.0f * std::abs (semis) / 12.0f, 1.0f);
                g.setColour (vel > 0.0f ? at (P.accent, 0xE6) : at (P.dimText, 0x66));
                g.fillRect (cx + 3.0f, semis > 0.0f ? mid - barH : mid, iw, barH);
                const int whole = (int) std::round (semis);
                g.setColour (P.text);
                g.setFont (data (*this, 8.0f));
                g.drawText (whole > 0 ? "+" + juce::String (whole) : juce::String (whole), inner,
                            juce::Justification::centred, false);
            }
        }
        else if (lane == 1)
        {
            const juce::Rectangle<float> bar (cx + 3.0f, cy + 2.0f + ih - ih * chance, iw, ih * chance);
            if (vel > 0.0f)
            {
                g.setColour (at (rowColour, 0x2E));
                g.fillRect (inner);
                g.setColour (at (P.accent, 0xE6));
                g.fillRect (bar);
            }
            else if (chance < 1.0f)
            {
                g.setColour (at (P.dimText, 0x4C));
                g.fillRect (bar);
            }
        }
        else if (vel > 0.0f)
        {
            if (chance < 1.0f)
            {
                g.setColour (P.accent);
                g.fillEllipse (cx + cw - 6.0f, cy + 3.0f, 3.0f, 3.0f);
            }
            if (semis != 0.0f)
            {
                g.setColour (P.accent2);
                g.fillRect (cx + 2.0f, semis > 0.0f ? cy + ch / 2.0f - 3.0f : cy + ch / 2.0f + 1.0f, 2.0f, 2.0f);
            }
            g.setColour (rowColour.withAlpha (juce::jlimit (0.0f, 1.0f, 0.35f + 0.6f * vel)));
            g.fillRect (cx + 3.0f, cy + ch - vel * ch + 2.0f, iw, std::max (0.0f, vel * ch - 4.0f));
            if (position >= 0.0f)
            {
                g.setColour (P.accent2);
                g.fillRect (cx + 3.0f, cy + 2.0f, iw * position, 2.0f);
            }
        }

        if (i == playing)
        {
            g.setColour (at (P.accent, 0xCC));
            g.drawRect (c.toFloat(), 1.5f);
        }
        else
        {
            g.setColour (inside ? P.outline : at (P.outline, 0x66));
            g.drawRect (c.toFloat(), 1.0f);
        }
    }

    if (len < velk::morvast::Pattern::numSteps)
    {
        const auto last = cell (row, len - 1);
        g.setColour (at (P.accent, 0xB2));
        g.fillRect (last.getRight() - 1, (int) std::nearbyint (top), 2, (int) std::nearbyint (rowH));
    }
}

} // namespace velk::morvast::ui
