// How the kit view draws: per row the name cell with its lamp, number and name, then the 16 steps in
// the lane shown, the playing step and the row's end. Colours come from the skin when it paints.
#include "ui/views/KitView.h"
#include "ui/widgets/RepaintChanges.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "ui/look/ClipPainting.h"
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
juce::Colour lampColour (const velk::morvast::ui::Palette& P, bool on, float padLevel)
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
    if (auto* lnf = dynamic_cast<velk::morvast::ui::LookAndFeel*> (&c.getLookAndFeel()))
        return lnf->font (h);
    return juce::Font (std::max (14.0f, h));
}

juce::Font data (const juce::Component& c, float h)
{
    if (auto* lnf = dynamic_cast<velk::morvast::ui::LookAndFeel*> (&c.getLookAndFeel()))
        return lnf->data (h);
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), std::max (10.0f, h), juce::Font::plain);
}

// The name cell: its ground and frame (the selected row's lighter, in the accent), the lamp, the pad's
// number and its name (marked OFF while the pad is off).
void paintNameCell (juce::Graphics& g, const KitView& kit, const velk::morvast::ui::Palette& P, int row, bool selected,
                    bool on, float padLevel)
{
    const float rowH = kit.rowHeight();
    const float top = (float) row * kit.rowPitch();
    const int y0 = kit.lampTop (row);
    const juce::Rectangle<float> nameCell (0.0f, top, 150.0f, rowH);
    if (! touches (g, nameCell))
        return;

    g.setColour (selected ? lightened (P.button) : P.well);
    g.fillRect (nameCell);

    g.setColour (lampColour (P, on, padLevel));
    g.fillRect (7.5f, (float) y0 + 2.5f, 7.0f, 7.0f);
    g.setColour (on ? P.accent : P.dimText);
    g.drawRect (juce::Rectangle<float> (5.0f, (float) y0, 12.0f, 12.0f), 1.0f);

    if (selected)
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
    g.setFont (data (kit, 10.0f));
    g.drawText (juce::String (row + 1), juce::Rectangle<float> (22.0f, top, 14.0f, rowH),
                juce::Justification::centredLeft, false);
    const auto name = kit.getPadName ? kit.getPadName (row) : juce::String();
    g.setFont (font (kit, 12.0f));
    g.drawFittedText (on ? name : "OFF  " + name,
                      { 38, (int) std::nearbyint (top), 110, (int) std::nearbyint (std::max (rowH, 0.0f)) },
                      juce::Justification::centredLeft, 1, 0.7f);
}

// A step cell's edges, and the inner box its marks fill: 3 px in from the sides, 2 from top and bottom.
struct StepBox
{
    float x, y, w, h;
    float innerW, innerH;
    juce::Rectangle<float> inner;
};

StepBox stepBox (juce::Rectangle<int> c)
{
    const float cx = (float) c.getX(), cy = (float) c.getY(), cw = (float) c.getWidth(), ch = (float) c.getHeight();
    const float iw = std::max (0.0f, cw - 6.0f), ih = std::max (0.0f, ch - 4.0f);
    return { cx, cy, cw, ch, iw, ih, { cx + 3.0f, cy + 2.0f, iw, ih } };
}

// What a step holds.
struct StepValues
{
    float velocity, chance, semis, position;
};

// The PITCH lane: a centre line, a bar up or down by the semitones with their whole number over it.
void paintPitchMarks (juce::Graphics& g, const KitView& kit, const velk::morvast::ui::Palette& P, const StepBox& b,
                      const StepValues& v, juce::Colour rowColour)
{
    const float mid = b.y + 2.0f + b.innerH / 2.0f;
    g.setColour (at (P.dimText, 0x66));
    g.fillRect (b.x + 3.0f, mid - 0.5f, b.innerW, 1.0f);
    if (v.velocity > 0.0f)
    {
        g.setColour (at (rowColour, 0x2E));
        g.fillRect (b.inner);
    }
    if (v.semis != 0.0f)
    {
        const float barH = std::max (b.innerH / 2.0f * std::abs (v.semis) / 12.0f, 1.0f);
        g.setColour (v.velocity > 0.0f ? at (P.accent, 0xE6) : at (P.dimText, 0x66));
        g.fillRect (b.x + 3.0f, v.semis > 0.0f ? mid - barH : mid, b.innerW, barH);
        const int whole = (int) std::round (v.semis);
        g.setColour (P.text);
        g.setFont (data (kit, 8.0f));
        g.drawText (whole > 0 ? "+" + juce::String (whole) : juce::String (whole), b.inner,
                    juce::Justification::centred, false);
    }
}

// The CHANCE lane: a bar as high as the chance, bright on a step that plays, dim on an empty one below 1.
void paintChanceMarks (juce::Graphics& g, const velk::morvast::ui::Palette& P, const StepBox& b, const StepValues& v,
                       juce::Colour rowColour)
{
    const juce::Rectangle<float> bar (b.x + 3.0f, b.y + 2.0f + b.innerH - b.innerH * v.chance, b.innerW,
                                      b.innerH * v.chance);
    if (v.velocity > 0.0f)
    {
        g.setColour (at (rowColour, 0x2E));
        g.fillRect (b.inner);
        g.setColour (at (P.accent, 0xE6));
        g.fillRect (bar);
    }
    else if (v.chance < 1.0f)
    {
        g.setColour (at (P.dimText, 0x4C));
        g.fillRect (bar);
    }
}

// The LOUD lane, on a step that plays: its velocity as a bar, with small marks for a chance below 1, a pitch
// offset and a strike position.
void paintLoudMarks (juce::Graphics& g, const velk::morvast::ui::Palette& P, const StepBox& b, const StepValues& v,
                     juce::Colour rowColour)
{
    if (v.chance < 1.0f)
    {
        g.setColour (P.accent);
        g.fillEllipse (b.x + b.w - 6.0f, b.y + 3.0f, 3.0f, 3.0f);
    }
    if (v.semis != 0.0f)
    {
        g.setColour (P.accent2);
        g.fillRect (b.x + 2.0f, v.semis > 0.0f ? b.y + b.h / 2.0f - 3.0f : b.y + b.h / 2.0f + 1.0f, 2.0f, 2.0f);
    }
    g.setColour (rowColour.withAlpha (juce::jlimit (0.0f, 1.0f, 0.35f + 0.6f * v.velocity)));
    g.fillRect (b.x + 3.0f, b.y + b.h - v.velocity * b.h + 2.0f, b.innerW, std::max (0.0f, v.velocity * b.h - 4.0f));
    if (v.position >= 0.0f)
    {
        g.setColour (P.accent2);
        g.fillRect (b.x + 3.0f, b.y + 2.0f, b.innerW * v.position, 2.0f);
    }
}

// One step: its ground (steps 5-8 and 13-16 in the button colour, faded past the row's end), the lane's
// marks and its frame (the playing step's in the accent).
void paintStep (juce::Graphics& g, const KitView& kit, const velk::morvast::ui::Palette& P, juce::Rectangle<int> c,
                const StepValues& v, int step, bool inside, bool playing)
{
    if (! touches (g, c.toFloat()))
        return;
    const auto b = stepBox (c);
    const auto rowColour = inside ? P.text : P.dimText;

    const auto fill = (step & 4) != 0 ? P.button : P.well;
    g.setColour (inside ? fill : at (fill, 0x59));
    g.fillRect (c);

    if (kit.lane == 2)
        paintPitchMarks (g, kit, P, b, v, rowColour);
    else if (kit.lane == 1)
        paintChanceMarks (g, P, b, v, rowColour);
    else if (v.velocity > 0.0f)
        paintLoudMarks (g, P, b, v, rowColour);

    if (playing)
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
        if (a.name != b.name || a.on != b.on || a.selected != b.selected)
            areas.add (juce::Rectangle<float> (0.0f, top, 150.0f, rowH).getSmallestIntegerContainer().expanded (1));
        else if (a.lamp != b.lamp)   // a ringing pad's lamp alone, tick after tick
            areas.add (juce::Rectangle<int> (5, lampTop (row), 12, 12).expanded (1));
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
    paintNameCell (g, *this, P, row, row == selected, isPadOn ? isPadOn (row) : true, view.padLevel[row]);

    // The steps. A row shorter than 16 fades the steps it never plays.
    const int len = playedLength (pattern.rowLength[row]);
    const int playing = playingStep (view, len);
    for (int i = 0; i < velk::morvast::Pattern::numSteps; ++i)
        paintStep (g, *this, P, cell (row, i),
                   { pattern.velocity[row][i], pattern.chance[row][i], pattern.pitch[row][i], pattern.position[row][i] },
                   i, i < len, i == playing);

    // The row's end, where it is shorter than 16.
    if (len < velk::morvast::Pattern::numSteps)
    {
        const auto last = cell (row, len - 1);
        g.setColour (at (P.accent, 0xB2));
        g.fillRect (last.getRight() - 1, (int) std::nearbyint ((float) row * rowPitch()), 2,
                    (int) std::nearbyint (rowHeight()));
    }
}

} // namespace velk::morvast::ui
