// The kit view's geometry and its pointer gestures. Painting is in KitViewPainting.cpp.
#include "ui/views/KitView.h"

#include <cmath>
#include <optional>
#include <utility>

#include "processor/StepLevels.h"
#include "ui/widgets/PopupClick.h"

namespace velk::morvast::ui
{

namespace
{
// Nearest integer, exact halves to the even neighbour (the cells' edges land on halves at some widths).
int roundEven (float v) { return (int) std::nearbyint (v); }

// Nearest integer for labels and semitones: halves away from zero.
float roundAway (float v) { return std::round (v); }

juce::String percentText (float v) { return juce::String ((int) std::nearbyint (v * 100.0f)); }

constexpr int nameColumnRight = 149;   // x up to here is the name column
} // namespace

KitView::~KitView()
{
    // A gesture cut short by the view going away (the window closed mid-drag) still ends: what it wrote
    // becomes its step, and a held pad is let go. Nothing more is written.
    if (pressedPad >= 0 && onPadRelease)
        onPadRelease (std::exchange (pressedPad, -1));
    if (dragging)
        endStepGesture (false);
}

// Geometry -------------------------------------------------------------------------------------------------

float KitView::rowHeight() const { return ((float) getHeight() - 14.0f) / 8.0f; }

float KitView::stepWidth() const { return ((float) getWidth() - 158.0f) / 16.0f; }

int KitView::cellX (int step) const
{
    // One extra pixel after every group of four steps.
    return roundEven (158.0f + (float) step * stepWidth() + std::floor ((float) step / 4.0f));
}

int KitView::cellWidth() const { return roundEven (stepWidth() - 1.75f); }

juce::Rectangle<int> KitView::cell (int row, int step) const
{
    return { cellX (step), roundEven ((float) row * rowPitch()), cellWidth(), roundEven (rowHeight()) };
}

int KitView::lampTop (int row) const
{
    return roundEven ((float) row * rowPitch() + rowHeight() / 2.0f - 6.0f);
}

int KitView::rowAt (int y) const
{
    const float pitch = rowPitch();
    if (! (pitch > 0.0f))
        return -1;
    const float r = std::trunc ((float) y / pitch);
    if (! (r >= 0.0f && r <= 7.0f))
        return -1;
    const int row = (int) r;
    // The row's band: its cells with a 1-px margin above and below. The pixel lines between two bands
    // belong to no row, in the name column as on the grid.
    const int top = roundEven ((float) row * pitch);
    if (y < top - 1 || y >= top + roundEven (rowHeight()) + 1)
        return -1;
    return row;
}

int KitView::stepAt (int x) const
{
    const int w = cellWidth();
    for (int i = 0; i < velk::morvast::Pattern::numSteps; ++i)
    {
        const int cx = cellX (i);
        if (cx - 1 <= x && x < cx + w + 1)
            return i;
    }
    return -1;
}

int KitView::columnUnder (float x) const
{
    for (int i = 0; i < velk::morvast::Pattern::numSteps - 1; ++i)
        if (x < (float) cellX (i + 1))
            return i;
    return velk::morvast::Pattern::numSteps - 1;
}

// Reading the pattern --------------------------------------------------------------------------------------

const velk::morvast::Pattern* KitView::pattern() const
{
    return getPattern ? &getPattern() : nullptr;
}

float KitView::laneValue (int row, int step) const
{
    const auto* p = pattern();
    if (p == nullptr)
        return 0.0f;
    switch (lane)
    {
        case 1: return p->chance[row][step];
        case 2: return p->pitch[row][step];
        default: return p->velocity[row][step];
    }
}

// Gestures -------------------------------------------------------------------------------------------------

void KitView::write (int step, float value)
{
    if (onStepLane)
        onStepLane (dragRow, step, value, lane);
}

void KitView::startGesture (int row, int step, float value, float y, bool alt)
{
    dragging = true;
    // Every gesture starts fresh: a vertical drag of the last one must not turn this one into a drag.
    adjusting = false;
    dragRow = row;
    dragStep = lastStep = step;
    dragValue = value;
    startY = y;
    painted = 0;
    crossed = false;
    altHeld = alt;
    if (onGestureStart)
        onGestureStart();
}

void KitView::mouseDown (const juce::MouseEvent& e)
{
    const int x = e.x, y = e.y;
    const int row = rowAt (y);
    if (row < 0)
        return;
    const bool popup = isPopupClick (e);

    if (x <= nameColumnRight)
    {
        const int y0 = lampTop (row);
        if (popup)
        {
            if (onPadMenu)
                onPadMenu (row, { x, y });
        }
        else if (2 <= x && x <= 19 && y0 - 3 <= y && y < y0 + 15)
        {
            if (onPadLamp)
                onPadLamp (row);
            repaint();
        }
        else
        {
            pressedPad = row;
            if (onPadPress)
                onPadPress (row, 0.85f);
        }
        return;
    }

    const int step = stepAt (x);
    if (step < 0)
        return;

    if (popup)
    {
        if (onStepMenu)
            onStepMenu (row, step, { x, y });
        return;
    }

    if (lane == 1 || lane == 2)
    {
        baseValue = laneValue (row, step);
        startGesture (row, step, baseValue, e.position.y, e.mods.isAltDown());
        return;
    }

    // LOUD: a click turns an off step on (shift loud, Alt soft) and an on step off; Alt on an on step
    // makes it soft, or off when it already is.
    const float v = laneValue (row, step);
    const bool alt = e.mods.isAltDown();
    float n;
    if (e.mods.isShiftDown())
        n = (v > 0.0f && std::abs (v - stepLevel::loud) < 0.01f) ? 0.0f : stepLevel::loud;
    else if (v > 0.0f)
        n = alt ? (std::abs (v - stepLevel::soft) < 0.01f ? 0.0f : stepLevel::soft) : 0.0f;
    else
        n = alt ? stepLevel::soft : stepLevel::normal;

    baseValue = 0.0f;
    startGesture (row, step, n, e.position.y, false);
    write (step, n);
    painted = 1;
    repaint();
}

void KitView::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;
    const int f = columnUnder (e.position.x);
    const float dy = (float) e.y - startY;

    if (lane == 1 || lane == 2)
    {
        if (! crossed && f == dragStep && std::abs (dy) > 3.0f)
        {
            const float value = lane == 1 ? juce::jlimit (0.0f, 1.0f, baseValue - dy / 120.0f)
                                          : juce::jlimit (-12.0f, 12.0f, roundAway (baseValue - dy / 6.0f));
            adjusting = true;
            dragValue = value;
            write (f, value);
            repaint();
        }
    }
    else
    {
        // A vertical drag on the pressed step sets how loud it is; it starts only from a step left on
        // and only before the pointer crossed to other steps, and once started it never paints.
        if (! adjusting && ! crossed && f == dragStep && dragValue > 0.0f && std::abs (dy) > 5.0f)
        {
            adjusting = true;
            baseValue = dragValue;
        }
        if (adjusting)
        {
            const float value = std::max (0.05f, std::min (1.0f, baseValue - dy / 120.0f));
            write (dragStep, value);
            dragValue = value;
            repaint();
            return;
        }
    }

    // Painting along the row: every step passed gets the gesture's value, the one left behind excepted.
    const int direction = f > lastStep ? 1 : -1;
    for (int s = lastStep; s != f;)
    {
        s += direction;
        write (s, dragValue);
        ++painted;
        repaint();
    }
    if (f != dragStep)
        crossed = true;
    lastStep = f;
}

void KitView::mouseUp (const juce::MouseEvent&)
{
    if (pressedPad >= 0)
    {
        const int pad = pressedPad;
        pressedPad = -1;
        if (onPadRelease)
            onPadRelease (pad);
    }
    if (dragging)
        endStepGesture (true);
}

void KitView::cutGesture()
{
    if (dragging)
        endStepGesture (false);
}

void KitView::endStepGesture (bool released)
{
    dragging = false;
    const juce::String P = "PATTERN  " + juce::String (dragRow + 1);
    const auto stepText = " STEP " + juce::String (dragStep + 1);
    juce::String label;

    if (lane == 1 || lane == 2)
    {
        // A click (no vertical drag, nothing painted) sets a value: CHANCE steps down 100, 75, 50, 25 %
        // and round again, Alt gives always; PITCH with Alt goes back to 0, without it changes nothing.
        if (released && ! adjusting && painted == 0)
        {
            std::optional<float> value;
            if (lane == 1)
                value = altHeld ? 1.0f
                      : baseValue > 0.8f ? 0.75f
                      : baseValue > 0.6f ? 0.5f
                      : baseValue > 0.3f ? 0.25f : 1.0f;
            else if (altHeld)
                value = 0.0f;
            if (value)
            {
                dragValue = *value;
                write (dragStep, *value);
            }
        }
        const auto laneText = lane == 1 ? " CHANCE " + percentText (dragValue) + "%"
                                        : " PITCH " + juce::String ((int) roundAway (dragValue)) + " ST";
        label = painted == 0 ? P + stepText + laneText : P + " PAINTED " + juce::String (painted + 1) + laneText;
    }
    else
    {
        const juce::String onOff = dragValue > 0.0f ? " ON" : " OFF";
        if (adjusting)
            label = P + stepText + " AT " + percentText (dragValue) + "%";
        else if (painted < 2)
            label = P + stepText + onOff;
        else
            label = P + " PAINTED " + juce::String (painted) + onOff;
    }

    adjusting = false;
    if (onGestureEnd)
        onGestureEnd (label);
    repaint();
}

} // namespace velk::morvast::ui
