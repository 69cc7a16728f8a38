// The strip's two faces: the slots, the route and the ferry; the square, the puck and the corner list.
// Both draw where the morph really is (what the audio thread last published) while VAIVÉN is on, and
// where the parameters point while it is off.

#include "ui/docks/VaivenStrip.h"

#include <array>
#include <cmath>
#include <cstring>

#include "processor/VaivenBlend.h"
#include "processor/VaivenTide.h"
#include "processor/VelkMorvastProcessor.h"
#include "sound/UpperCase.h"
#include "ui/look/CyclePath.h"
#include "ui/look/Legible.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/Skin.h"

namespace velk::morvast::ui
{

namespace
{
// The cast gives null while the component still has some other look and feel, so the font helpers
// below test for it.
const velk::morvast::ui::LookAndFeel* ourLook (juce::Component& c)
{
    return dynamic_cast<const velk::morvast::ui::LookAndFeel*> (&c.getLookAndFeel());
}

// Without this project's look the font falls back to the framework's default face at the same
// height, so text still draws.
juce::Font headingFont (const velk::morvast::ui::LookAndFeel* look, float h)
{
    return look != nullptr ? look->heading (h) : juce::Font (h);
}

juce::Font dataFont (const velk::morvast::ui::LookAndFeel* look, float h)
{
    return look != nullptr ? look->data (h) : juce::Font (h);
}

// Each of the four numbers is rounded on its own, because drawFittedText takes whole pixels; the
// right edge can therefore land a pixel away from the rounded sum of x and w.
juce::Rectangle<int> wholePixels (float x, float y, float w, float h)
{
    return { juce::roundToInt (x), juce::roundToInt (y), juce::roundToInt (w), juce::roundToInt (h) };
}

// The clamp comes before the cast, since a value outside 0 to 255 would wrap in eight bits. A
// proportion of 0.55 gives 140.
juce::uint8 alphaOf (float proportion)
{
    return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (255.0f * proportion));
}

// A puck value's pixel on the square of side s (y runs up).
juce::Point<float> pointOnSquare (float s, float px, float py) { return { 0.5f + px * s, s + 0.5f - py * s }; }

// The square's ground, its grid of eighths and its frame.
void paintSquare (juce::Graphics& g, const velk::morvast::ui::Palette& palette, float s)
{
    // The half-pixel offset here is the same one pointOnSquare adds, so values 0 and 1 fall
    // exactly on the frame. Change both together.
    const juce::Rectangle<float> square (0.5f, 0.5f, s, s);
    g.setColour (palette.well.darker (0.4f));
    g.fillRect (square);

    g.setColour (palette.text.withAlpha ((juce::uint8) 0x12));
    // Only the seven inner lines are drawn, as the frame covers the outer two. With s = 80, m = 4
    // falls at 40.5, the middle.
    for (int m = 1; m <= 7; ++m)
    {
        const float along = s * (float) m / 8.0f + 0.5f;
        g.fillRect (juce::Rectangle<float> (along, 0.5f, 0.6f, s));
        g.fillRect (juce::Rectangle<float> (0.5f, along, s, 0.6f));
    }
    g.setColour (palette.text.withAlpha ((juce::uint8) 0x59));
    g.drawRect (square, 0.8f);
}

// The puck's cross-hair across the square, the ring where the parameters point and the puck itself.
void paintPuck (juce::Graphics& g, const velk::morvast::ui::Palette& palette, float s, juce::Point<float> puck,
                juce::Point<float> target, bool vaivenOn)
{
    // The cross-hair goes first so that the ring and the puck lie over it. The ring is 12 wide and
    // the puck 9, so the ring stays visible round the puck when both share a centre.
    g.setColour (palette.text.withAlpha ((juce::uint8) 0x40));
    g.fillRect (juce::Rectangle<float> (0.5f, puck.y, s, 0.6f));
    g.fillRect (juce::Rectangle<float> (puck.x, 0.5f, 0.6f, s));

    g.setColour (palette.dimText);
    g.drawEllipse (juce::Rectangle<float> (12.0f, 12.0f).withCentre (target), 1.0f);
    g.setColour (vaivenOn ? palette.accent : palette.dimText);
    g.fillEllipse (juce::Rectangle<float> (9.0f, 9.0f).withCentre (puck));
}

// The pad's corners in puck values.
constexpr float cornerX[] = { 0.0f, 1.0f, 0.0f, 1.0f };
// Index c runs bottom left, bottom right, top left, top right, since y runs up. The weights, the
// letters W to Z and letterBoxes are all indexed in this order, so none can be reordered alone.
constexpr float cornerY[] = { 0.0f, 0.0f, 1.0f, 1.0f };
} // namespace

bool VaivenStrip::Shown::operator== (const Shown& o) const
{
    // Bit for bit, so a value that is not a number counts as unchanged.
    return std::memcmp (values.data(), o.values.data(), sizeof (values)) == 0 && shores == o.shores
           && filled == o.filled && skin == o.skin && width == o.width && height == o.height;
}

// Gathers what the two faces draw from into one value that can be compared. Anything new that
// painting reads has to be added here, or a change in it alone will not cause a repaint.
VaivenStrip::Shown VaivenStrip::shownNow() const
{
    Shown s;
    // These eight parameters take the first places in values and the three published numbers
    // follow, so the array needs room for eleven.
    const int params[] = { GlobalParam::vaivenPad, GlobalParam::vaivenOn, GlobalParam::vaivenPos, GlobalParam::vaivenRoute,
                           GlobalParam::vaivenPadX, GlobalParam::vaivenPadY, GlobalParam::vaivenTide,
                           GlobalParam::vaivenTideShape };
    size_t i = 0;
    for (int param : params)
        s.values[i++] = raw (param);
    const auto shown = processor.getVaivenShown();
    s.values[i++] = shown.position;
    s.values[i++] = shown.x;
    s.values[i++] = shown.y;
    // Slot 0 is the knobs themselves and has no shore to name. Each filled slot sets its own bit,
    // so slots 1 and 3 give 2 + 8 = 10, and an empty slot's name is never read.
    for (int k = 1; k < 8; ++k)
        if (filled (k))
        {
            s.filled |= 1 << k;
            s.shores[(size_t) k] = processor.getShores()[(size_t) k]->name;
        }
    s.skin = currentSkin();
    s.width = getWidth();
    s.height = getHeight();
    return s;
}

// Asks for a repaint only when the picture would differ from the last one recorded. The first call
// always repaints, as does the first after paint has cleared shownOnce.
void VaivenStrip::repaintChanges()
{
    auto now = shownNow();
    if (shownOnce && now == lastShown)
        return;
    shownOnce = true;
    lastShown = std::move (now);
    repaint();
}

// Suppose the recorded state is A, an outside repaint draws B, and the state returns to A before
// the next tick. Comparing with A alone would find no change and leave B on screen, which is why
// the flag is cleared here.
void VaivenStrip::paint (juce::Graphics& g)
{
    // A repaint asked for elsewhere may draw a passing state: the next tick then repaints whatever it finds.
    if (shownOnce && ! (shownNow() == lastShown))
        shownOnce = false;

    if (on (GlobalParam::vaivenPad))
        paintPad (g);
    else
        paintStrip (g);
}

void VaivenStrip::paintStrip (juce::Graphics& g)
{
    const auto& palette = currentPalette();
    const auto dim = disabledTextOnPanel();
    const auto* look = ourLook (*this);
    // Slots are o apart and 4 narrower, leaving 2 free on either side. With o = 60, slot 1 runs
    // from 62 to 118.
    const float o = slotWidth();
    const int n = stations();
    const bool vaivenOn = on (GlobalParam::vaivenOn);

    for (int k = 0; k < 8; ++k)
    {
        const float xk = (float) k * o + 2.0f, s = o - 4.0f;
        const juce::Rectangle<float> slot (xk, 0.0f, s, 30.0f);
        g.setColour (palette.well);
        g.fillRect (slot);
        g.setColour (palette.outline);
        g.drawRect (slot, 1.0f);

        // Slot 0 counts as filled without asking, because the knobs are always there. Being on the
        // route is a separate matter: a filled slot at n or beyond keeps its name but is drawn
        // dim.
        const bool isFilled = k == 0 || filled (k);
        const bool onRoute = k < n;
        if (isFilled && onRoute && vaivenOn)
        {
            g.setColour (palette.accent.withAlpha ((juce::uint8) 0x2E));
            g.fillRoundedRectangle (xk + 1.0f, 1.0f, std::max (s - 2.0f, 0.0f), 28.0f, 3.0f);
        }

        g.setFont (headingFont (look, 11.0f));
        g.setColour (onRoute ? palette.text : dim);
        g.drawText (juce::String::charToString ((juce::juce_wchar) ('A' + k)), juce::Rectangle<float> (xk, 2.0f, s, 14.0f),
                    juce::Justification::centred, false);

        // The shore is read only when the slot is filled; the test has to stay ahead of the name
        // access.
        const auto name = k == 0 ? juce::String ("KNOBS")
                                 : (isFilled ? upperCase (processor.getShores()[(size_t) k]->name) : juce::String ("+"));
        g.setFont (dataFont (look, 8.5f));
        g.setColour (isFilled && onRoute ? palette.text.withAlpha ((juce::uint8) 0xCC) : dim);
        g.drawFittedText (name, wholePixels (xk + 3.0f, 15.0f, std::max (s - 6.0f, 0.0f), 15.0f),
                          juce::Justification::centred, 1, 0.6f);
    }

    const auto line = palette.edge.brighter (0.3f);
    g.setColour (line);
    // The route runs from the centre of the first slot to the centre of the last station. With n =
    // 3 and o = 60 that is 30 to 150.
    g.drawLine (o / 2.0f, 43.0f, ((float) n - 0.5f) * o, 43.0f, 1.0f);
    for (int j = 0; j < n; ++j)
        g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre ({ ((float) j + 0.5f) * o, 43.0f }));

    // A position from 0 to 1 spreads over the n - 1 gaps between stations. With n = 3 and o = 60,
    // 0.5 gives 0.5 * 120 + 30 = 90, the centre of slot 1. With one station the span is 0 and both
    // marks stay on A.
    const float span = (float) (n - 1) * o;
    const float sent = raw (GlobalParam::vaivenPos);
    g.setColour (palette.dimText);
    g.drawEllipse (juce::Rectangle<float> (10.0f, 10.0f).withCentre ({ sent * span + o / 2.0f, 43.0f }), 1.0f);

    // While off, the dot takes the parameter's own value and sits inside the ring; while on, the
    // distance between them shows how far the morph is from where it was sent.
    const float shown = vaivenOn ? processor.getVaivenShown().position : sent;
    g.setColour (vaivenOn ? palette.accent : palette.dimText);
    g.fillEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre ({ shown * span + o / 2.0f, 43.0f }));
}

void VaivenStrip::paintPad (juce::Graphics& g)
{
    const auto& palette = currentPalette();
    const float s = padSide();
    const bool vaivenOn = on (GlobalParam::vaivenOn);

    const float x = vaivenOn ? processor.getVaivenShown().x : raw (GlobalParam::vaivenPadX);
    const float y = vaivenOn ? processor.getVaivenShown().y : raw (GlobalParam::vaivenPadY);
    // The glows and the list's bars share these weights, taken from the drawn point and not from
    // the target, so both agree with the puck.
    const auto weights = velk::morvast::cornerWeights (x, y);
    auto at = [s] (float px, float py) { return pointOnSquare (s, px, py); };

    paintSquare (g, palette, s);
    paintCorners (g, weights, vaivenOn ? 1.0f : 0.4f);

    const float targetX = raw (GlobalParam::vaivenPadX), targetY = raw (GlobalParam::vaivenPadY);
    if (on (GlobalParam::vaivenTide))
    {
        // The path the morph follows, traced at 96 phases of its cycle, back to where it starts.
        const int shape = velk::morvast::tideShapeOf (raw (GlobalParam::vaivenTideShape));
        // The last call asks for phase 1, which is turned into 0 so that a shape that jumps at the
        // end of its cycle still closes on its start.
        const auto path = cyclePath (96, [&] (double phase) {
            const auto p = velk::morvast::tidePadPoint (shape, phase < 1.0 ? phase : 0.0, targetX, targetY);
            return at (p.x, p.y);
        });
        g.setColour (palette.accent.withAlpha ((juce::uint8) 0x59));
        g.strokePath (path, juce::PathStrokeType (0.8f));
    }

    // Drawn after the ground, glows and path so that none of them covers the puck.
    paintPuck (g, palette, s, at (x, y), at (targetX, targetY), vaivenOn);
    paintCornerList (g, weights, vaivenOn);
}

// Each corner's glow, as strong as its weight (fainter while VAIVÉN is off), and its letter.
void VaivenStrip::paintCorners (juce::Graphics& g, const std::array<float, 4>& weights, float strength)
{
    const auto& palette = currentPalette();
    const auto* look = ourLook (*this);
    const float s = padSide();
    const juce::Rectangle<float> square (0.5f, 0.5f, s, s);
    const juce::Point<float> letterBoxes[] = { { 2.5f, s - 15.5f }, { s - 17.5f, s - 15.5f }, { 2.5f, 2.5f },
                                               { s - 17.5f, 2.5f } };
    for (int c = 0; c < 4; ++c)
    {
        const float weight = weights[(size_t) c];
        // Below this the glow's alpha would be about 1 of 255, so the full-square gradient fill is
        // skipped.
        if (strength * weight > 0.01f)
        {
            const auto centre = pointOnSquare (s, cornerX[c], cornerY[c]);
            // At most 0.55 opaque, which leaves the grid visible. A weight of 0.5 while off gives
            // 0.4 * 0.5 * 0.55 = 0.11, an alpha of 28.
            const auto glow = palette.accent.withAlpha (alphaOf (strength * weight * 0.55f));
            // A radial gradient: the second point sets its radius, 0.6 of the side. It fades to
            // the accent at zero alpha, so the hue holds to the edge.
            g.setGradientFill (juce::ColourGradient (glow, centre, palette.accent.withAlpha ((juce::uint8) 0),
                                                     centre.translated (0.6f * s, 0.0f), true));
            g.fillRect (square);
        }
        g.setFont (headingFont (look, 11.0f));
        g.setColour (c == 0 || filled (c) ? palette.text : dimTextOnPanel());
        g.drawText (juce::String::charToString ((juce::juce_wchar) ('W' + c)),
                    juce::Rectangle<float> (letterBoxes[c].x, letterBoxes[c].y, 16.0f, 14.0f),
                    juce::Justification::centred, false);
    }
}

// Beside the square, a row per corner: its letter, its shore's name and, while VAIVÉN is on, a bar as long
// as its weight.
void VaivenStrip::paintCornerList (juce::Graphics& g, const std::array<float, 4>& weights, bool vaivenOn)
{
    const auto& palette = currentPalette();
    const auto dim = disabledTextOnPanel();
    const auto* look = ourLook (*this);
    const float w = (float) getWidth();
    for (int r = 0; r < 4; ++r)
    {
        const float yr = 21.0f * (float) r;
        // Rows are 19 high and 21 apart, and start at a fixed x of 160, so the square has to end
        // before that.
        const juce::Rectangle<float> row (160.0f, yr, w - 160.0f, 19.0f);
        g.setColour (palette.well);
        g.fillRect (row);
        g.setColour (palette.outline);
        g.drawRect (row, 1.0f);

        const bool isFilled = r == 0 || filled (r);
        const float wr = weights[(size_t) r];
        if (vaivenOn && isFilled)
        {
            g.setColour (palette.accent.withAlpha (alphaOf (std::min (wr * 0.35f + 0.1f, 1.0f))));
            // The bar starts at 8 % of the row's inside, so a filled corner with no weight still
            // shows one. With w = 362 and a weight of 0.5 it is 0.54 * 200 = 108 long. The max
            // keeps a narrow view from giving a negative width.
            g.fillRect (juce::Rectangle<float> (161.0f, yr + 1.0f, std::max ((0.92f * wr + 0.08f) * (w - 162.0f), 0.0f),
                                                17.0f));
        }

        g.setFont (headingFont (look, 10.5f));
        g.setColour (palette.text);
        g.drawText (juce::String::charToString ((juce::juce_wchar) ('W' + r)), juce::Rectangle<float> (160.0f, yr, 20.0f, 19.0f),
                    juce::Justification::centred, false);

        const auto name = r == 0 ? juce::String ("THE KNOBS")
                                 : (isFilled ? upperCase (processor.getShores()[(size_t) r]->name) : juce::String ("+  A PRESET"));
        g.setFont (dataFont (look, 8.5f));
        g.setColour (isFilled ? palette.text.withAlpha ((juce::uint8) 0xCC) : dim);
        // One line only, squeezed to 70 % of its width at the least before it is shortened.
        g.drawFittedText (name, wholePixels (184.0f, yr, std::max (w - 186.0f, 0.0f), 19.0f),
                          juce::Justification::centredLeft, 1, 0.7f);
    }
}

} // namespace velk::morvast::ui
