// The pad panel's drawing and pointer: the dot in the pad area, what the axes do around it, and the
// press, drag, release and wheel that move it by hand.

#include "ui/docks/PadPanel.h"

#include <cmath>

#include "ui/look/CyclePath.h"
#include "ui/widgets/PopupClick.h"

namespace velk::morvast::ui
{
using namespace velk::pad;
namespace
{
juce::Colour withAlpha (juce::Colour c, float alpha) { return c.withAlpha (juce::jlimit (0.0f, 1.0f, alpha)); }

// The right and bottom edges lie outside: a rectangle at x 10 and 100 wide takes pixels 10 to 109.
// An empty one holds no point.
bool inside (juce::Rectangle<int> r, juce::Point<int> p)
{
    return p.x >= r.getX() && p.y >= r.getY() && p.x < r.getRight() && p.y < r.getBottom();
}

// floor, not a plain cast: a cast goes towards zero and would turn -0.5 into 0, counting a pointer
// just left of the edge as being on the first pixel.
juce::Point<int> wholePixel (juce::Point<float> p) { return { (int) std::floor (p.x), (int) std::floor (p.y) }; }
} // namespace

// The dot travels 8 px inside the pad's edge. On a pad under 16 px the size stops at zero rather
// than turning negative, and the pointer code tests for that before dividing by it.
juce::Rectangle<float> PadPanel::innerArea() const
{
    const auto a = padArea.toFloat();
    return { a.getX() + 8.0f, a.getY() + 8.0f, std::max (a.getWidth() - 16.0f, 0.0f), std::max (a.getHeight() - 16.0f, 0.0f) };
}

// Axis values of 0..1 become pixels, with y turned over because screen y grows downwards. With an
// inner area at (10, 20) sized 200 x 100, the values (0.25, 0.75) land at (60, 45). moveDot is the
// inverse: change the two together or the dot leaves the pointer.
juce::Point<float> PadPanel::toPad (float x, float y) const
{
    const auto i = innerArea();
    return { i.getX() + x * i.getWidth(), i.getBottom() - y * i.getHeight() };
}

// ---------------------------------------------------------------------------------------------
// Drawing

void PadPanel::paint (juce::Graphics& g)
{
    paintFrame (g, style.background);

    g.setColour (style.dimText);
    g.setFont (style.makeFont (11.0f));
    juce::String hint;
    if (engine.templateName().isNotEmpty())
        hint << engine.templateName() << "   ";
    hint << "DRAG X / Y   ALT-DRAG Z   SHIFT-DRAG W   RIGHT-CLICK: MIDI LEARN";
    g.drawText (hint, juce::Rectangle<int> (64, 12, std::max (0, getWidth() - 150), 24), juce::Justification::centredLeft, true);

    const auto s = sizeSlider.getBounds();
    g.drawText ("SIZE  " + juce::String (juce::roundToInt (engine.driveSize() * 100.0f)) + "%",
                juce::Rectangle<int> (s.getX(), s.getY() - 16, s.getWidth(), 14), juce::Justification::centredLeft, true);

    paintPad (g);
}

// Draws one axis as a gauge round the dot: a faint track over the whole sweep, then a bolder arc
// over the value's share of it. Angles are radians clockwise from twelve o'clock, and a negative
// sweep runs the other way. Z at 0.5 ends at 0.85 pi - 0.35 pi = 0.5 pi, which is three o'clock.
void PadPanel::paintArc (juce::Graphics& g, juce::Point<float> dot, float value, float start, float sweep,
                      const juce::String& letter) const
{
    constexpr float radius = 16.0f;
    juce::Path track;
    track.addCentredArc (dot.x, dot.y, radius, radius, 0.0f, start, start + sweep, true);
    g.setColour (style.text.withAlpha ((juce::uint8) 0x4C));
    g.strokePath (track, juce::PathStrokeType (2.5f));

    const float v = juce::jlimit (0.0f, 1.0f, value);
    if (v > 0.0f)
    {
        juce::Path filled;
        filled.addCentredArc (dot.x, dot.y, radius, radius, 0.0f, start, start + v * sweep, true);
        g.setColour (style.text);
        g.strokePath (filled, juce::PathStrokeType (3.5f));
    }

    g.setColour (style.text);
    const float left = sweep < 0.0f ? dot.x + 20.0f : dot.x - 30.0f;
    g.drawText (letter, juce::Rectangle<float> (left, dot.y - 6.0f, 10.0f, 12.0f), juce::Justification::centred, false);
}

// The order is the stacking: ground, trail and drive path lie under the axes or corner pulls, the
// dot goes over those, and the veil of a pad that is off comes last to dim the lot.
void PadPanel::paintPad (juce::Graphics& g)
{
    const auto a = padArea.toFloat();
    const auto inner = innerArea();
    const auto labels = inner.reduced (4.0f).toNearestInt();

    paintPadGround (g, a, inner);
    paintTrail (g);
    if (engine.isDriveOn())
        paintDrivePath (g);

    // Set once here for both modes: paintCornerPulls, paintAxes and paintArc write with whatever
    // font the graphics context holds.
    g.setFont (style.makeFont (10.5f));
    const float x = axis (0), y = axis (1);
    const auto dot = toPad (x, y);
    if (engine.isCorners())
        paintCornerPulls (g, dot, x, y, inner, labels);
    else
        paintAxes (g, dot, inner, labels);

    g.setColour (engine.mouseHeld ? style.accent : style.text);
    g.fillEllipse (dot.x - 6.0f, dot.y - 6.0f, 12.0f, 12.0f);

    if (! engine.isOn())
        paintPadOff (g, a);
}

// The pad's ground and frame, and the grid that quarters the inner area.
void PadPanel::paintPadGround (juce::Graphics& g, juce::Rectangle<float> a, juce::Rectangle<float> inner) const
{
    g.setColour (style.padFill);
    g.fillRoundedRectangle (a, 3.0f);
    g.setColour (style.line);
    g.drawRoundedRectangle (a.reduced (0.5f), 3.0f, 1.0f);

    g.setColour (style.line.withAlpha ((juce::uint8) 0x80));
    for (int k = 1; k <= 3; ++k)
    {
        if (inner.getHeight() > 0.0f)
            g.fillRect (juce::Rectangle<float> (std::floor (inner.getX() + (float) k * inner.getWidth() / 4.0f), inner.getY(),
                                                1.0f, inner.getHeight()));
        if (inner.getWidth() > 0.0f)
            g.fillRect (juce::Rectangle<float> (inner.getX(), std::floor (inner.getY() + (float) k * inner.getHeight() / 4.0f),
                                                inner.getWidth(), 1.0f));
    }
}

// Where the dot has been lately, fading with age.
void PadPanel::paintTrail (juce::Graphics& g) const
{
    for (const auto& p : trail)
        if (p.age < 1.0f)
        {
            g.setColour (withAlpha (style.accent, (1.0f - p.age) * 0.35f));
            const auto c = toPad (p.x, p.y);
            g.fillEllipse (c.x - 2.5f, c.y - 2.5f, 5.0f, 5.0f);
        }
}

// The shape DRIVE moves the dot along. DRIFT wanders: its preview is the circle it wanders within.
void PadPanel::paintDrivePath (juce::Graphics& g) const
{
    const int shape = engine.driveShape() == driftShape ? 0 : engine.driveShape();
    const auto path = cyclePath (96, [&] (double phase) {
        const auto d = drivePoint (shape, phase, engine.driveSize(), engine.driveAnchor[0], engine.driveAnchor[1]);
        return toPad (d.x, d.y);
    });
    g.setColour (style.accent.withAlpha ((juce::uint8) 0x40));
    g.strokePath (path, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

// CORNERS: a line from the dot to each corner and the corner's label, both as strong as the corner's pull.
void PadPanel::paintCornerPulls (juce::Graphics& g, juce::Point<float> dot, float x, float y, juce::Rectangle<float> inner,
                              juce::Rectangle<int> labels) const
{
    // Each pull is the dot's nearness to that corner on x times that on y, and the four add up to
    // 1. At x 0.25 and y 0.8 they are 0.6, 0.2, 0.15 and 0.05. The order is top left, top right,
    // bottom left, bottom right; the arrays below and the engine's corner numbers must keep to it.
    const float weights[] { (1.0f - x) * y, x * y, (1.0f - x) * (1.0f - y), x * (1.0f - y) };
    const juce::Point<float> corners[] { inner.getTopLeft(), inner.getTopRight(), inner.getBottomLeft(),
                                         inner.getBottomRight() };
    const juce::Justification where[] { juce::Justification::topLeft, juce::Justification::topRight,
                                        juce::Justification::bottomLeft, juce::Justification::bottomRight };
    static const char* letters[] { "W", "X", "Y", "Z" };
    for (int i = 0; i < 4; ++i)
    {
        const float w = weights[i];
        g.setColour (withAlpha (style.accent, 0.08f + 0.6f * w));
        g.drawLine ({ dot, corners[i] }, 1.0f + 2.0f * w);
        g.setColour (withAlpha (style.text, 0.4f + 0.6f * w));
        g.drawText (juce::String (letters[i]) + (engine.cornerDown (i) ? " - " : " + ")
                        + displayName (engine.cornerTarget (i)),
                    labels, where[i], true);
    }
}

// AXES: the cross-hair through the dot, the X and Y targets' names, the Z and W arcs, and beside the dot the
// X and Y targets' values.
void PadPanel::paintAxes (juce::Graphics& g, juce::Point<float> dot, juce::Rectangle<float> inner,
                       juce::Rectangle<int> labels) const
{
    g.setColour (style.text.withAlpha ((juce::uint8) 0x2E));
    if (inner.getHeight() > 0.0f)
        g.fillRect (juce::Rectangle<float> (std::floor (dot.x), inner.getY(), 1.0f, inner.getHeight()));
    if (inner.getWidth() > 0.0f)
        g.fillRect (juce::Rectangle<float> (inner.getX(), std::floor (dot.y), inner.getWidth(), 1.0f));

    g.setColour (style.dimText);
    g.drawText ("X  " + displayName (engine.axisTarget (0)), labels, juce::Justification::bottomRight, true);
    g.drawText ("Y  " + displayName (engine.axisTarget (1)), labels, juce::Justification::topLeft, true);

    const float pi = juce::MathConstants<float>::pi;
    // Z runs up the right side from 153 to 27 degrees, W up the left from 207 to 333, so both fill
    // from the bottom upwards.
    paintArc (g, dot, axis (2), 0.85f * pi, -0.7f * pi, "Z");
    paintArc (g, dot, axis (3), 1.15f * pi, 0.7f * pi, "W");

    // A target past the end of the parameter list, or with no parameter in its slot, is shown with
    // the value 0. Only the upper end is tested here: callers must rule out a negative target
    // first.
    auto part = [this] (int t) {
        float v = 0.0f;
        if (t < (int) engine.setup.params.size() && engine.setup.params[(size_t) t] != nullptr)
            v = engine.setup.params[(size_t) t]->getValue();
        return displayName (t) + " " + engine.valueText (t, v);
    };
    const int tx = engine.axisTarget (0), ty = engine.axisTarget (1);
    juce::String text;
    if (tx >= 0)
        text << part (tx);
    if (ty >= 0)
        text << "   " << part (ty);

    const bool right = dot.x > inner.getCentreX();
    // Normally 34 px above the dot, but kept at least 14 px below the inner area's top: with that
    // top at 20, a dot at y 40 would give 6 and gets 34 instead.
    float top = dot.y - 34.0f;
    if (top < inner.getY() + 14.0f)
        top = inner.getY() + 14.0f;
    else if (top > inner.getBottom() - 30.0f)
        top = inner.getBottom() - 30.0f;
    const juce::Rectangle<float> box (right ? dot.x - 262.0f : dot.x + 26.0f, top, 236.0f, 12.0f);
    g.setColour (style.text);
    g.drawText (text, box.withPosition (box.getPosition().roundToInt().toFloat()),
                right ? juce::Justification::centredRight : juce::Justification::centredLeft, true);
}

// The veil over a pad that is off.
void PadPanel::paintPadOff (juce::Graphics& g, juce::Rectangle<float> a) const
{
    g.setColour (style.background.withAlpha ((juce::uint8) 0xB2));
    g.fillRoundedRectangle (a, 3.0f);
    g.setColour (style.dimText);
    g.setFont (style.makeFont (14.0f));
    g.drawText ("PAD OFF  |  press ON", a, juce::Justification::centred, true);
}

// ---------------------------------------------------------------------------------------------
// Pointer

void PadPanel::moveDot (juce::Point<float> p)
{
    // Callers must make sure that the inner area isn't empty, since both divisions rest on its
    // size. Nothing is limited here: a pointer past the edge gives a value below 0 or above 1,
    // handed to writeAxis as it is.
    const auto i = innerArea();
    writeAxis (0, (p.x - i.getX()) / i.getWidth());
    writeAxis (1, (i.getBottom() - p.y) / i.getHeight());
}

// The engine hears of a press only once all the checks have passed. The popup click is tested
// before the on switch, so the MIDI menu can be asked for on a pad that is off too.
void PadPanel::mouseDown (const juce::MouseEvent& e)
{
    if (! inside (padArea, wholePixel (e.position)))
        return;

    if (velk::morvast::ui::isPopupClick (e))
    {
        if (onMidiMenu)
            onMidiMenu ({ 0, 1, 2, 3 }, "THE PAD", this);
        return;
    }

    if (! engine.isOn())
    {
        if (onStatus)
            onStatus ("PAD IS OFF  |  PRESS ON");
        return;
    }

    // With no room to map into, a press would divide by zero: it does nothing.
    if (innerArea().isEmpty())
        return;

    lastTouchTargets.clear();
    lastTouchKept = false;
    engine.pointerPressed();

    const bool corners = engine.isCorners();
    // In corners mode the modifiers are ignored and the press moves the dot. With Alt and Shift
    // both down, Alt wins and Z moves.
    if (! corners && (e.mods.isAltDown() || e.mods.isShiftDown()))
    {
        dragMode = e.mods.isAltDown() ? 2 : 3;
        // The press alone changes no value in this mode: mouseDrag measures from the value and
        // height noted here.
        dragStartValue = axis (dragMode);
        dragStartY = wholePixel (e.position).y;
    }
    else
    {
        dragMode = -1;
        moveDot (e.position);
    }
    repaint();
}

void PadPanel::mouseDrag (const juce::MouseEvent& e)
{
    if (! engine.mouseHeld)
        return;
    if (dragMode < 0)
    {
        if (! innerArea().isEmpty())
            moveDot (e.position);
        return;
    }
    // Dragging over the pad's whole height covers the whole range, upwards being more: on a pad
    // 200 px high, 50 px up from 0.3 gives 0.55. Each event counts from the start of the drag, so
    // rounding doesn't pile up. The height is at least 1 to keep the division valid.
    const int h = padArea.getHeight() < 2 ? 1 : padArea.getHeight();
    writeAxis (dragMode, dragStartValue + (float) (dragStartY - wholePixel (e.position).y) / (float) h);
}

void PadPanel::mouseUp (const juce::MouseEvent&)
{
    letGo();
}

// Called with nothing held, it only resets the drag mode and leaves the targets noted last time in
// place.
void PadPanel::letGo()
{
    dragMode = -1;
    if (! engine.mouseHeld)
        return;

    // The engine forgets its touched targets as it lets go: note them first, for the window's step.
    lastTouchTargets.clear();
    for (const auto& entry : engine.touched)
        lastTouchTargets.push_back (entry.first);
    lastTouchKept = engine.isHold() && ! engine.isDriveOn();

    engine.pointerReleased();
    repaint();
}

void PadPanel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! inside (padArea, wholePixel (e.position)) || engine.isCorners())
        return;
    const int a = e.mods.isShiftDown() ? 3 : 2;
    if (engine.axisParams[(size_t) a] == nullptr)
        return;
    // The larger movement counts, because some systems turn a wheel with Shift held into sideways
    // scrolling, and W would otherwise stay still. A delta of 0.2 moves the axis by 0.1.
    const float delta = std::abs (wheel.deltaY) > std::abs (wheel.deltaX) ? wheel.deltaY : wheel.deltaX;
    writeAxis (a, axis (a) + 0.5f * delta);
}

} // namespace velk::morvast::ui
