/*
 * Sends hand-made mouse events to widgets and checks that a plain left press works them while a
 * popup click leaves them alone. The cases table gives three kinds of press and whether each
 * should act; most tests build a fresh widget per case and run it through dragGesture or
 * clickGesture. Both gestures call the component's own handlers with events from mouse(), so no
 * window or real pointer is involved. The modifiers travel in the event, which lets one test
 * change them halfway through a gesture.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "ui/widgets/ChoiceBox.h"
#include "ui/widgets/IconKey.h"
#include "ui/widgets/Learnable.h"
#include "ui/widgets/PopupClick.h"

using velk::morvast::ui::Learnable;

namespace
{
const juce::ModifierKeys plain (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
const juce::ModifierKeys ctrlLeft (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);

// The component is both receiver and originator of the event. downAt must stay the press position
// for the whole gesture, and dragged tells the handlers whether the pointer has moved since then.
juce::MouseEvent mouse (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods, juce::Point<float> downAt,
                        bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), at, mods,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &c, &c, now, downAt, now, 1, dragged };
}

// Press, drag 60 px up and right, release: through the component's own handlers.
void dragGesture (juce::Component& c, juce::ModifierKeys mods)
{
    // 30 px right and 30 px up: the combined rotary style adds the two, which makes the 60. The
    // end lies above a 48 px knob, as a real drag may.
    const juce::Point<float> start (24.0f, 24.0f), end (54.0f, -6.0f);
    c.mouseDown (mouse (c, start, mods, start, false));
    c.mouseDrag (mouse (c, (start + end) / 2.0f, mods, start, true));
    c.mouseDrag (mouse (c, end, mods, start, true));
    c.mouseUp (mouse (c, end, mods, start, true));
}

void clickGesture (juce::Component& c, juce::ModifierKeys mods)
{
    // Inside even the smallest widget clicked here, 26 by 26, and the same for press and release,
    // so a button sees a complete click.
    const juce::Point<float> at (10.0f, 10.0f);
    c.mouseDown (mouse (c, at, mods, at, false));
    c.mouseUp (mouse (c, at, mods, at, false));
}

struct Case
{
    const char* name;
    juce::ModifierKeys mods;
    bool acts;
};

const Case cases[] = { { "plain", plain, true }, { "right", right, false }, { "ctrlLeft", ctrlLeft, false } };
} // namespace

TEST (PopupClick, RightButtonOrCtrlWithLeft)
{
    EXPECT_TRUE (velk::morvast::ui::isPopupClick (right));
    // Expected on every platform, whereas JUCE's own popup test counts Ctrl on Apple systems only.
    // Ctrl without a button is no click at all, and Alt does not turn a left press into a popup
    // one.
    EXPECT_TRUE (velk::morvast::ui::isPopupClick (ctrlLeft));
    EXPECT_FALSE (velk::morvast::ui::isPopupClick (plain));
    EXPECT_FALSE (velk::morvast::ui::isPopupClick (juce::ModifierKeys (juce::ModifierKeys::ctrlModifier)));
    EXPECT_FALSE (velk::morvast::ui::isPopupClick (
        juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier)));
}

TEST (Learnable, KnobMovesOnlyOnAPlainDrag)
{
    for (const auto& c : cases)
    {
        Learnable<juce::Slider> knob;
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.setRange (0.0, 1.0);
        knob.setValue (0.5, juce::dontSendNotification);
        knob.setBounds (0, 0, 48, 48);
        knob.setVisible (true);

        int starts = 0, ends = 0;
        knob.onDragStart = [&] { ++starts; };
        knob.onDragEnd = [&] { ++ends; };

        dragGesture (knob, c.mods);
        if (c.acts)
        {
            // At JUCE's default of 250 px for the full range, 60 px add 0.24 and take 0.5 to about
            // 0.74, so 0.6 leaves some slack.
            EXPECT_GT (knob.getValue(), 0.6) << c.name;
            EXPECT_EQ (starts, 1) << c.name;
        }
        else
        {
            EXPECT_EQ (knob.getValue(), 0.5) << c.name;
            EXPECT_EQ (starts, 0) << c.name;
        }
        // Holds for ignored gestures too: a release whose press was not taken must not report an
        // end without a start.
        EXPECT_EQ (starts, ends) << c.name << ": every drag begun is ended";
    }
}

// A gesture that began as a popup click stays one, even when the modifier is let go mid-drag.
TEST (Learnable, PopupPressKeepsTheWholeGesture)
{
    Learnable<juce::Slider> knob;
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setRange (0.0, 1.0);
    knob.setValue (0.5, juce::dontSendNotification);
    knob.setBounds (0, 0, 48, 48);
    knob.setVisible (true);

    dragGesture (knob, plain);   // a plain gesture first leaves the slider ready for drags
    knob.setValue (0.5, juce::dontSendNotification);

    const juce::Point<float> start (24.0f, 24.0f), end (60.0f, -20.0f);
    knob.mouseDown (mouse (knob, start, ctrlLeft, start, false));
    // The drag and release carry plain modifiers, so a check made afresh on each event would let
    // these 80 px through and move the value. The decision has to be remembered from the press.
    knob.mouseDrag (mouse (knob, end, plain, start, true));
    knob.mouseUp (mouse (knob, end, plain, start, true));
    EXPECT_EQ (knob.getValue(), 0.5);
}

TEST (Learnable, LampFlipsOnlyOnAPlainClick)
{
    for (const auto& c : cases)
    {
        Learnable<juce::TextButton> lamp ("ON");
        lamp.getProperties().set ("style", "lamp");
        lamp.setClickingTogglesState (true);
        lamp.setBounds (0, 0, 60, 24);
        lamp.setVisible (true);
        int clicks = 0;
        lamp.onClick = [&] { ++clicks; };

        clickGesture (lamp, c.mods);
        EXPECT_EQ (lamp.getToggleState(), c.acts) << c.name;
        EXPECT_EQ (clicks, c.acts ? 1 : 0) << c.name;

        clickGesture (lamp, c.mods);
        // A second plain click switches the lamp back off, and the other two never switched it on,
        // so all three cases end at false.
        EXPECT_FALSE (lamp.getToggleState()) << c.name;
    }
}

TEST (Learnable, IconKeyClicksOnlyOnAPlainClick)
{
    for (const auto& c : cases)
    {
        Learnable<velk::morvast::ui::IconKey> key ("UNDO", 1);
        key.setBounds (0, 0, 26, 26);
        key.setVisible (true);
        int clicks = 0;
        key.onClick = [&] { ++clicks; };
        clickGesture (key, c.mods);
        EXPECT_EQ (clicks, c.acts ? 1 : 0) << c.name;
        EXPECT_EQ (key.getTooltip(), "UNDO");
        EXPECT_EQ (key.getName(), "UNDO");
    }
}

// The plates' choice boxes leave popup clicks to the MIDI menu the same way: only a plain press opens
// the box's own list.
TEST (ChoiceBox, ListOpensOnlyOnAPlainPress)
{
    for (const auto& c : cases)
    {
        velk::morvast::ui::ChoiceBox box;
        // Item ids start at 1 because a ComboBox takes 0 to mean that nothing is chosen.
        box.addItemList ({ "ONE", "TWO" }, 1);
        box.setBounds (0, 0, 80, 20);
        box.setVisible (true);

        clickGesture (box, c.mods);
        EXPECT_EQ (box.isPopupActive(), c.acts) << c.name;
        // Closes the list while its box still exists, so no open menu is carried into the next
        // case.
        box.hidePopup();
    }
}
