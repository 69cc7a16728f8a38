// The strip's hand: presses on the slots and the corner list, the ferry and puck drags with their undo
// steps, and the right click on the pad square.

#include "ui/docks/VaivenStrip.h"

#include <utility>

#include "ui/widgets/MidiMenus.h"
#include "processor/VelkMorvastProcessor.h"
#include "processor/HistoryNames.h"
#include "ui/widgets/OwnSteps.h"
#include "ui/widgets/PopupClick.h"

namespace velk::morvast::ui
{

namespace
{
juce::String vaiven() { return juce::String (juce::CharPointer_UTF8 ("VAIV\xc3\x89N")); }
} // namespace

VaivenStrip::VaivenStrip (VelkMorvastProcessor& p) : processor (p)
{
    // The strip names its drags itself: the window's press gesture leaves it alone.
    markOwnSteps (*this, OwnSteps::itself);
}

VaivenStrip::~VaivenStrip()
{
    if (draggingFerry || draggingPuck)
        endDrag();
}

float VaivenStrip::raw (int param) const
{
    return processor.rawValue (param);
}

bool VaivenStrip::on (int param) const
{
    return raw (param) > 0.5f;
}

bool VaivenStrip::filled (int shore) const
{
    return shore >= 1 && shore < (int) processor.getShores().size() && processor.getShores()[(size_t) shore].has_value();
}

int VaivenStrip::stations() const
{
    return juce::jlimit (0, 6, (int) raw (GlobalParam::vaivenRoute)) + 2;
}

void VaivenStrip::hint (const juce::String& text) const
{
    if (onHint)
        onHint (text);
}

void VaivenStrip::setPlain (int param, float plain)
{
    auto* p = &processor.parameter (param);
    p->setValueNotifyingHost (p->convertTo0to1 (plain));
}

void VaivenStrip::mouseDown (const juce::MouseEvent& e)
{
    // A press while a drag is still open (its release never came) ends that drag first.
    if (draggingFerry || draggingPuck)
        endDrag();

    const float x = e.position.x, y = e.position.y;
    const bool popup = isPopupClick (e);

    if (! on (GlobalParam::vaivenPad))
    {
        if (popup)
            return;
        if (y >= 32.0f)
        {
            beginDrag (false);
            moveDrag (e.position);
            return;
        }
        if (y >= 0.0f && y < 30.0f)
        {
            const float o = slotWidth();
            for (int k = 0; k < 8; ++k)
                if (x >= (float) k * o + 2.0f && x < (float) k * o + o - 2.0f)
                {
                    if (k == 0)
                        hint ("SHORE A  |  ALWAYS THE KNOBS  |  TURN A KNOB AND SHORE A CHANGES");
                    else
                        showShoreMenu (k);
                    return;
                }
        }
        return;
    }

    const float s = padSide();
    const bool inSquare = x >= -3.5f && x < s + 4.5f && y >= -3.5f && y < s + 4.5f;
    if (popup)
    {
        if (inSquare)
            showMidiMenuFor (processor, { GlobalParam::vaivenPadX, GlobalParam::vaivenPadY }, "THE PAD", this, onHint);
        return;
    }
    if (inSquare)
    {
        beginDrag (true);
        moveDrag (e.position);
        return;
    }
    if (x >= 160.0f && x < (float) getWidth())
    {
        // Rows of 19 with gaps of 2: W, X, Y, Z.
        for (int r = 0; r < 4; ++r)
            if (y >= 21.0f * (float) r && y < 21.0f * (float) r + 19.0f)
            {
                if (r == 0)
                    hint ("CORNER W  |  ALWAYS THE KNOBS  |  TURN A KNOB AND W CHANGES");
                else
                    showShoreMenu (r);
                return;
            }
    }
}

void VaivenStrip::mouseDrag (const juce::MouseEvent& e)
{
    if (draggingFerry || draggingPuck)
        moveDrag (e.position);
}

void VaivenStrip::mouseUp (const juce::MouseEvent&)
{
    if (! draggingFerry && ! draggingPuck)
        return;
    const bool puck = draggingPuck;
    endDrag();
    if (! on (GlobalParam::vaivenOn))
        hint (vaiven() + (puck ? " IS OFF  |  TURN IT ON TO HEAR THE PAD" : " IS OFF  |  TURN IT ON TO HEAR THE CROSSING"));
}

void VaivenStrip::cutDrag()
{
    if (draggingFerry || draggingPuck)
        endDrag();
}

void VaivenStrip::beginDrag (bool puck)
{
    dragStart = processor.currentValues();
    dragName = ::velk::morvast::HistoryNames::name (vaiven() + (puck ? "  THE PUCK" : "  THE FERRY"));
    processor.getUndoManager().beginNewTransaction (dragName);
    if (puck)
    {
        draggingPuck = true;
        processor.parameter (GlobalParam::vaivenPadX).beginChangeGesture();
        processor.parameter (GlobalParam::vaivenPadY).beginChangeGesture();
    }
    else
    {
        draggingFerry = true;
        processor.parameter (GlobalParam::vaivenPos).beginChangeGesture();
    }
}

void VaivenStrip::moveDrag (juce::Point<float> at)
{
    if (draggingPuck)
    {
        // max (S, 1): a strip too small to show a square must not divide by nothing.
        const float s = std::max (padSide(), 1.0f);
        setPlain (GlobalParam::vaivenPadX, juce::jlimit (0.0f, 1.0f, (at.x - 0.5f) / s));
        setPlain (GlobalParam::vaivenPadY, juce::jlimit (0.0f, 1.0f, (s + 0.5f - at.y) / s));
    }
    else if (draggingFerry)
    {
        const float o = slotWidth();
        const float span = std::max ((float) (stations() - 1) * o, 1.0f);
        setPlain (GlobalParam::vaivenPos, juce::jlimit (0.0f, 1.0f, (at.x - o / 2.0f) / span));
    }
    repaint();
}

void VaivenStrip::endDrag()
{
    std::vector<int> moved;
    if (std::exchange (draggingPuck, false))
        moved = { GlobalParam::vaivenPadX, GlobalParam::vaivenPadY };
    else if (std::exchange (draggingFerry, false))
        moved = { GlobalParam::vaivenPos };

    for (int i : moved)
        processor.parameter (i).endChangeGesture();

    // Only what the drag moved is recorded, so anything else that moved meanwhile (a controller, the
    // host) stays out; a drag that ends where it began records nothing and makes no step. The
    // transaction is begun again here, so a step something else began during the drag (a program
    // change) never takes this one in.
    auto before = processor.currentValues();
    for (int i : moved)
        before[(size_t) i] = dragStart[(size_t) i];
    processor.getUndoManager().beginNewTransaction (dragName);
    processor.addValuesStep (before);
    repaint();
}

} // namespace velk::morvast::ui
