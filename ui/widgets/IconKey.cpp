/*
 * Draws a button that shows a small line icon instead of its text. paintButton() chooses the
 * ground and colour from the key's state and the current palette, then calls drawIcon(), which
 * picks the shape by number. drawIcon() sets no colour itself, so whoever calls it has to set one
 * first.
 */
#include "ui/widgets/IconKey.h"

#include "ui/look/Skin.h"

#include <cmath>

namespace velk::morvast::ui
{

namespace
{
// The cast selects the withAlpha() overload that takes 0 to 255; a plain int would be ambiguous
// between that one and the float overload taking 0 to 1.
juce::Colour at (juce::Colour c, int alpha) { return c.withAlpha ((juce::uint8) alpha); }

void dot (juce::Graphics& g, juce::Point<float> centre, float diameter)
{
    g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre));
}

void line (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, float thickness)
{
    g.drawLine ({ a, b }, thickness);
}

juce::PathStrokeType roundStroke (float thickness)
{
    return { thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

// UNDO (s = +1) and REDO (s = -1): an arc with an arrow head at its end.
void drawTurn (juce::Graphics& g, juce::Point<float> o, float s)
{
    // Angles run clockwise from twelve o'clock. UNDO goes from 1.2 on the right over the top to
    // -1.9 on the left, and the sign of s mirrors this for REDO.
    const float from = 1.2f * s, to = -1.9f * s;
    const float cx = o.x + 7.0f, cy = o.y + 8.5f;

    juce::Path arc;
    arc.addCentredArc (cx, cy, 5.5f, 5.0f, 0.0f, from, to, true);
    g.strokePath (arc, roundStroke (1.4f));

    // Uses the arc's own centre, radii and end angle, so the head sits on the end of the stroke:
    // for UNDO about 5.2 left of the centre and 1.6 below it. Changing the radii above means
    // changing them here.
    const juce::Point<float> tip (cx + 5.5f * std::sin (to), cy - 5.0f * std::cos (to));
    juce::Path head;
    head.addTriangle (tip.x - 3.2f * s, tip.y - 2.6f, tip.x + 1.2f * s, tip.y + 1.4f, tip.x - 3.4f * s, tip.y + 2.4f);
    g.fillPath (head);
}
} // namespace

IconKey::IconKey (const juce::String& text, int iconNumber)
    : juce::Button (text), icon (iconNumber)
{
    // The text is never painted, so the tooltip is where the user can read it.
    setTooltip (text);
}

void IconKey::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& p = currentPalette();
    const bool on = getToggleState();

    if (on || down)
    {
        g.setColour (at (p.accent, p.light ? 0x24 : 0x33));
        // One pixel is left free on every side, and the size is held at 0 for a key under 2
        // pixels.
        const float w = (float) juce::jmax (getWidth() - 2, 0), h = (float) juce::jmax (getHeight() - 2, 0);
        g.fillRoundedRectangle (1.0f, 1.0f, w, h, p.light ? 3.0f : (float) getHeight() / 2.0f);
    }

    if (isEnabled())   // also false inside a disabled parent
    {
        // The toggled state outranks the pointer, so a key that is on keeps the accent colour
        // while hovered.
        g.setColour (on ? p.accent : highlighted ? p.text : p.dimText);
        drawIcon (g, icon, (float) getWidth(), (float) getHeight());
        return;
    }

    // The faint icon of a disabled key is one layer: its lines and dots cross (the pad's cross and dot,
    // the clock's hands), and drawn one over the other in a translucent colour they would build up where
    // they meet.
    g.beginTransparencyLayer (0x59 / 255.0f);
    g.setColour (p.dimText);
    drawIcon (g, icon, (float) getWidth(), (float) getHeight());
    g.endTransparencyLayer();
}

void IconKey::drawIcon (juce::Graphics& g, int icon, float width, float height)
{
    // Any other number draws nothing. A new icon needs this upper bound raised as well as a case
    // below.
    if (icon < 0 || icon > 7)
        return;

    // Icons keep a fixed size of 14 and are only centred: in a key of 30 by 24, o is (8, 5) and c
    // is (15, 12).
    const juce::Point<float> o ((width - 14.0f) / 2.0f, (height - 14.0f) / 2.0f);
    const auto c = o + juce::Point<float> (7.0f, 7.0f);
    const juce::Rectangle<float> box (o.x, o.y, 14.0f, 14.0f);

    switch (icon)
    {
        case 0: // RANDOM: a die showing five
            g.drawRoundedRectangle (box, 2.5f, 1.3f);
            for (auto offset : { juce::Point<float> (3.92f, 3.92f), juce::Point<float> (10.08f, 3.92f),
                                 juce::Point<float> (7.0f, 7.0f), juce::Point<float> (3.92f, 10.08f),
                                 juce::Point<float> (10.08f, 10.08f) })
                dot (g, o + offset, 2.4f);
            break;

        case 1: // UNDO
            drawTurn (g, o, 1.0f);
            break;

        case 2: // REDO
            drawTurn (g, o, -1.0f);
            break;

        case 3: // HISTORY: a clock
            g.drawEllipse (box, 1.3f);
            line (g, c, { c.x, o.y + 3.0f }, 1.3f);
            line (g, c, c + juce::Point<float> (3.5f, 1.5f), 1.3f);
            break;

        case 4: // RESET: a knob turned fully back
            g.drawEllipse (box.reduced (2.0f), 1.3f);
            // The pointer and the dot share one direction, at 4 and 7.4 from the centre, which
            // puts the dot outside the ring of radius 5.
            line (g, c, c + juce::Point<float> (-2.70185f, 2.94958f), 1.4f);
            dot (g, c + juce::Point<float> (-4.99843f, 5.45671f), 2.2f);
            break;

        case 5: // MIDI: a five-pin socket
            g.drawEllipse (box, 1.3f);
            // All five pins lie 4 from the centre; the notch drawn after them marks the top of the
            // socket.
            for (auto pin : { juce::Point<float> (3.2340f, -2.3540f), juce::Point<float> (3.5648f, 1.8144f),
                              juce::Point<float> (0.0f, 4.0f), juce::Point<float> (-3.5648f, 1.8144f),
                              juce::Point<float> (-3.2340f, -2.3540f) })
                dot (g, c + pin, 2.2f);
            g.fillRect (c.x - 1.3f, o.y + 0.6f, 2.6f, 2.0f);
            break;

        case 6: // a decaying wave
        {
            juce::Path wave;
            wave.startNewSubPath (o.x, o.y + 7.0f);
            for (int i = 1; i <= 28; ++i)
            {
                const float t = (float) i / 28.0f;
                // Two and a half swings shrink with the square of the time left: halfway, at i =
                // 14, the line is 5 * 0.25 = 1.25 above the middle, and it ends on the middle.
                wave.lineTo (o.x + 14.0f * t,
                             o.y + 7.0f - 5.0f * (1.0f - t) * (1.0f - t) * std::sin (5.0f * juce::MathConstants<float>::pi * t));
            }
            g.strokePath (wave, roundStroke (1.3f));
            break;
        }

        case 7: // WXYZ: the pad
            g.drawRoundedRectangle (box.reduced (0.5f), 2.0f, 1.3f);
            line (g, { o.x + 2.0f, o.y + 5.04f }, { o.x + 12.0f, o.y + 5.04f }, 0.7f);
            line (g, { o.x + 9.24f, o.y + 2.0f }, { o.x + 9.24f, o.y + 12.0f }, 0.7f);
            // Centred where the two lines cross, so the three coordinates have to move together.
            dot (g, o + juce::Point<float> (9.24f, 5.04f), 4.0f);
            break;

        default:
            break;
    }
}

} // namespace velk::morvast::ui
