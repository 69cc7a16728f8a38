#include <map>

#include "EditorRig.h"
#include "MenuRig.h"

#include "processor/HistoryNames.h"

using namespace velk::morvast;
using velk::morvast::ui::HistoryPanel;
using velk::test::EditorRig;
using velk::test::OpenGestures;
using velk::test::Pointer;

namespace
{
juce::String lastLabel (VelkMorvastProcessor& p)
{
    return ::velk::morvast::HistoryNames::labelOf (p.getUndoManager().getUndoDescription());
}

int steps (VelkMorvastProcessor& p)
{
    return p.getUndoManager().getUndoDescriptions().size();
}

juce::String textOf (VelkMorvastProcessor& p, int index, float plain)
{
    auto* param = &p.parameter (index);
    return param->getText (param->convertTo0to1 (plain), 24).trim();
}
} // namespace

// A knob drag is one step named after the parameter, old and new value; undo takes it back. A
// controller moving another parameter during the drag stays out of the step.
TEST (EditorUndo, KnobDragIsOneNamedStep)
{
    EditorRig rig;
    auto& p = rig.p();
    rig.e().selectPad (2);
    auto* size = dynamic_cast<juce::Slider*> (rig.control ("BODY A", 1));
    const int index = padIndex (2, PadParam::aSize);
    const float start = rig.plain (index);
    const int before = steps (p);

    Pointer pointer (rig.e());
    const auto centre = size->getLocalBounds().getCentre().toFloat();
    pointer.press (*size, centre);
    pointer.drag (*size, centre.translated (0, -30));
    // A controller (on the audio thread's path: a plain parameter write) moves the OUTPUT meanwhile.
    auto* output = &p.parameter (GlobalParam::output);
    output->setValueNotifyingHost (output->convertTo0to1 (-12.0f));
    pointer.drag (*size, centre.translated (0, -60));
    pointer.release (*size, centre.translated (0, -60));

    const float end = rig.plain (index);
    ASSERT_GT (end, start + 0.01f);
    EXPECT_EQ (steps (p), before + 1);
    EXPECT_EQ (lastLabel (p), "3 A SIZE  " + textOf (p, index, start) + " > " + textOf (p, index, end));

    ASSERT_TRUE (p.getUndoManager().undo());
    EXPECT_NEAR (rig.plain (index), start, 1e-5f);
    EXPECT_NEAR (rig.plain (GlobalParam::output), -12.0f, 1e-3f);   // what was played stays
    ASSERT_TRUE (p.getUndoManager().redo());
    EXPECT_NEAR (rig.plain (index), end, 1e-5f);
}

// The UNDO key undoes at its release without recording anything itself, so REDO still has the step.
TEST (EditorUndo, UndoThenRedoKeys)
{
    EditorRig rig;
    auto& p = rig.p();
    Pointer pointer (rig.e());
    auto* swing = dynamic_cast<juce::Slider*> (rig.control ("PLAY", 3));
    const float start = rig.plain (GlobalParam::swing);
    pointer.dragUp (*swing, 50.0f);
    const float end = rig.plain (GlobalParam::swing);
    ASSERT_NE (start, end);
    const int count = steps (p);

    pointer.click (rig.e().header.undoKey);
    EXPECT_NEAR (rig.plain (GlobalParam::swing), start, 1e-6f);
    EXPECT_TRUE (p.getUndoManager().canRedo());
    pointer.click (rig.e().header.redoKey);
    EXPECT_NEAR (rig.plain (GlobalParam::swing), end, 1e-6f);
    EXPECT_EQ (steps (p), count);
}

// A click on a lamp is one step; a popup click on it changes nothing and records nothing.
TEST (EditorUndo, LampClickIsOneStep)
{
    EditorRig rig;
    velk::test::MenuCatcher menus;
    auto& p = rig.p();
    Pointer pointer (rig.e());
    auto* lamp = dynamic_cast<juce::Button*> (rig.control ("WIRE", 0));
    const int index = padIndex (0, PadParam::wireOn);
    ASSERT_EQ (rig.plain (index), 0.0f);
    const int before = steps (p);

    pointer.click (*lamp, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    pointer.click (*lamp, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (rig.plain (index), 0.0f);
    EXPECT_EQ (steps (p), before);

    pointer.click (*lamp);
    EXPECT_EQ (rig.plain (index), 1.0f);
    EXPECT_EQ (steps (p), before + 1);
    EXPECT_EQ (lastLabel (p), "1 WIRE  " + textOf (p, index, 0.0f) + " > " + textOf (p, index, 1.0f));
    ASSERT_TRUE (p.getUndoManager().undo());
    EXPECT_EQ (rig.plain (index), 0.0f);
    EXPECT_FALSE (lamp->getToggleState());
}

// A box's pick lands after the release and is one step of its own; a box that follows its parameter
// (an undo) records nothing.
TEST (EditorUndo, ChoicePickIsOneStep)
{
    EditorRig rig;
    velk::test::MenuCatcher menus;
    auto& p = rig.p();
    Pointer pointer (rig.e());
    auto* box = dynamic_cast<juce::ComboBox*> (rig.control ("CASE", 1));
    const int index = GlobalParam::spaceType;
    const float start = rig.plain (index);
    const int before = steps (p);

    // A popup click, with the right button or Ctrl and the left, leaves the list shut.
    pointer.click (*box, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    EXPECT_FALSE (box->isPopupActive());
    pointer.click (*box, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    EXPECT_FALSE (box->isPopupActive());

    pointer.click (*box);
    EXPECT_EQ (steps (p), before);
    box->hidePopup();
    box->setSelectedId (5, juce::sendNotificationAsync);   // the list's pick, as the menu hands it back
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    EXPECT_EQ (rig.plain (index), 4.0f);
    EXPECT_EQ (steps (p), before + 1);
    EXPECT_EQ (lastLabel (p), "SPACE TYPE  " + textOf (p, index, start) + " > " + textOf (p, index, 4.0f));

    ASSERT_TRUE (p.getUndoManager().undo());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (rig.plain (index), start);
    EXPECT_EQ (box->getSelectedItemIndex(), (int) start);
    EXPECT_TRUE (p.getUndoManager().canRedo());   // following the undo recorded nothing
    EXPECT_EQ (steps (p), before);

    // Nor does following a controller or the host.
    auto* param = &p.parameter (index);
    param->setValueNotifyingHost (param->convertTo0to1 (2.0f));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (box->getSelectedItemIndex(), 2);
    EXPECT_EQ (steps (p), before);
    EXPECT_TRUE (p.getUndoManager().canRedo());
}

// A clicked lamp has not taken the keyboard: RETURN does not flip it.
TEST (EditorUndo, ClickedLampIgnoresReturn)
{
    EditorRig rig;
    auto& e = rig.e();
    e.addToDesktop (0);
    e.setVisible (true);
    auto* peer = e.getPeer();
    if (peer == nullptr)
        GTEST_SKIP() << "needs a display";
    auto* lamp = dynamic_cast<juce::Button*> (rig.control ("PAD", 0));
    const int index = padIndex (0, PadParam::on);

    const auto at = peer->globalToLocal (lamp->localPointToGlobal (lamp->getLocalBounds().getCentre().toFloat()));
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                            juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, juce::Time::currentTimeMillis());
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(), 1.0f, 0.0f,
                            juce::Time::currentTimeMillis() + 50);
    ASSERT_EQ (rig.plain (index), 0.0f);
    EXPECT_FALSE (lamp->hasKeyboardFocus (true));

    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    // A key's click is posted; the release's deferred naming waits 300 ms: both are let run.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (400);
    EXPECT_EQ (rig.plain (index), 0.0f);
    EXPECT_FALSE (lamp->getToggleState());
    e.removeFromDesktop();
}

// A drag whose window closes mid-way ends its parameter's gesture and still becomes the user's step.
TEST (EditorUndo, ClosingMidDragKeepsTheStep)
{
    OpenGestures gestures;

    EditorRig rig;
    auto& p = rig.p();
    p.addListener (&gestures);
    Pointer pointer (rig.e());
    auto* level = dynamic_cast<juce::Slider*> (rig.control ("PLAY", 4));
    const auto centre = level->getLocalBounds().getCentre().toFloat();
    const float start = rig.plain (GlobalParam::output);
    pointer.press (*level, centre);
    pointer.drag (*level, centre.translated (0, -40));
    const float moved = rig.plain (GlobalParam::output);
    ASSERT_NE (moved, start);
    EXPECT_EQ (gestures.open[GlobalParam::output], 1);
    const int before = steps (p);
    rig.editor.reset();
    EXPECT_EQ (gestures.open[GlobalParam::output], 0);
    EXPECT_EQ (steps (p), before + 1);
    ASSERT_TRUE (p.getUndoManager().undo());
    EXPECT_NEAR (rig.plain (GlobalParam::output), start, 1e-5f);
    p.removeListener (&gestures);
}

namespace
{
const juce::KeyPress ctrlZ ('z', juce::ModifierKeys::commandModifier, 0);

juce::String redoLabel (VelkMorvastProcessor& p)
{
    return ::velk::morvast::HistoryNames::labelOf (p.getUndoManager().getRedoDescription());
}

juce::String stepLabel (VelkMorvastProcessor& p, int index, float before, float after)
{
    return getParamSpec (index).name.toUpperCase() + "  " + textOf (p, index, before) + " > " + textOf (p, index, after);
}

// Notches of the mouse wheel on a component, each with a time of its own (the framework drops a repeat).
void turnWheel (juce::Component& c, int notches, float delta = 0.2f)
{
    static juce::int64 t = 1'700'000'000'000;
    const auto centre = c.getLocalBounds().getCentre().toFloat();
    for (int i = 0; i < notches; ++i)
    {
        t += 40;
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), centre, juce::ModifierKeys(), 1.0f,
                                  0.0f, 0.0f, 0.0f, 0.0f, &c, &c, juce::Time (t), centre, juce::Time (t), 0, false);
        c.mouseWheelMove (e, { 0.0f, delta, false, false, false });
    }
}
} // namespace

// Ctrl-Z in the middle of a knob drag first ends the drag as its own named step, then undoes that step:
// the knob goes back to where the drag began, the step before it stays, REDO has the drag, and the rest
// of the drag moves and records nothing.
TEST (EditorUndo, UndoMidDragEndsTheDragAsItsStepFirst)
{
    OpenGestures gestures;
    EditorRig rig;
    auto& p = rig.p();
    p.addListener (&gestures);
    auto* hard = dynamic_cast<juce::Slider*> (rig.control ("STRIKER", 2));
    ASSERT_NE (hard, nullptr);
    const int index = padIndex (0, PadParam::hard);
    const float start = rig.plain (index);

    Pointer earlier (rig.e());
    earlier.dragUp (*hard, 30.0f);   // a step of the same knob before
    const float first = rig.plain (index);
    ASSERT_NE (first, start);
    const int before = steps (p);

    Pointer pointer (rig.e());
    const auto centre = hard->getLocalBounds().getCentre().toFloat();
    pointer.press (*hard, centre);
    pointer.drag (*hard, centre.translated (0, -20));
    pointer.drag (*hard, centre.translated (0, -40));
    const float mid = rig.plain (index);
    ASSERT_NE (mid, first);

    ASSERT_TRUE (rig.e().keyPressed (ctrlZ));
    EXPECT_NEAR (rig.plain (index), first, 1e-6f);
    EXPECT_EQ (steps (p), before);
    EXPECT_EQ (redoLabel (p), stepLabel (p, index, first, mid));
    EXPECT_EQ (gestures.open[index], 0);

    pointer.drag (*hard, centre.translated (0, -80));
    pointer.release (*hard, centre.translated (0, -80));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (400);   // the release's deferred naming
    EXPECT_NEAR (rig.plain (index), first, 1e-6f);
    EXPECT_EQ (steps (p), before);
    EXPECT_EQ (redoLabel (p), stepLabel (p, index, first, mid));
    EXPECT_EQ (gestures.openCount(), 0);

    // The history and the values agree both ways.
    ASSERT_TRUE (rig.e().keyPressed (ctrlZ));
    EXPECT_NEAR (rig.plain (index), start, 1e-6f);
    rig.e().redo();
    EXPECT_NEAR (rig.plain (index), first, 1e-6f);
    rig.e().redo();
    EXPECT_NEAR (rig.plain (index), mid, 1e-6f);
    p.removeListener (&gestures);
}

// A turn of the mouse wheel on a knob or TEMPO (a run of notches on one control) is one step named as a
// drag is, ended by a pause or by the next action; one undo takes the turn back whole and leaves the step
// before it.
TEST (EditorUndo, WheelTurnIsOneNamedStep)
{
    struct Case
    {
        const char* name;
        int index;
        std::function<juce::Component&(EditorRig&)> knob;
    };
    const Case cases[] = {
        { "body a size", padIndex (0, PadParam::aSize), [] (EditorRig& r) -> juce::Component& { return *r.control ("BODY A", 1); } },
        { "tempo", GlobalParam::tempo, [] (EditorRig& r) -> juce::Component& { return r.e().header.tempoKnob; } },
    };
    for (const auto& c : cases)
        for (bool pause : { true, false })
        {
            SCOPED_TRACE (juce::String (c.name) + (pause ? ", ended by a pause" : ", ended by Ctrl-Z"));
            EditorRig rig;
            auto& p = rig.p();
            auto& knob = c.knob (rig);
            const float swingStart = rig.plain (GlobalParam::swing);
            {
                Pointer pointer (rig.e());
                pointer.dragUp (*rig.control ("PLAY", 3), 40.0f);   // SWING, a step before
            }
            const float swing = rig.plain (GlobalParam::swing);
            ASSERT_NE (swing, swingStart);
            const int before = steps (p);
            const float start = rig.plain (c.index);

            turnWheel (knob, 2);
            rig.now += 200;
            turnWheel (knob, 2);
            const float end = rig.plain (c.index);
            ASSERT_NE (end, start);
            if (pause)
            {
                juce::MessageManager::getInstance()->runDispatchLoopUntil (700);
                EXPECT_EQ (steps (p), before);   // the clock has not moved on: the turn is not over
                rig.now += VelkMorvastEditor::wheelPauseMs;
                juce::MessageManager::getInstance()->runDispatchLoopUntil (700);
                EXPECT_EQ (steps (p), before + 1);
                EXPECT_EQ (lastLabel (p), stepLabel (p, c.index, start, end));
            }

            ASSERT_TRUE (rig.e().keyPressed (ctrlZ));
            EXPECT_NEAR (rig.plain (c.index), start, 1e-5f);
            EXPECT_NEAR (rig.plain (GlobalParam::swing), swing, 1e-6f);
            EXPECT_EQ (steps (p), before);
            EXPECT_EQ (redoLabel (p), stepLabel (p, c.index, start, end));
            ASSERT_TRUE (rig.e().keyPressed (ctrlZ));
            EXPECT_NEAR (rig.plain (GlobalParam::swing), swingStart, 1e-6f);
        }
}

// Turns on two knobs one after the other are two steps, each undone on its own.
TEST (EditorUndo, WheelTurnsOnTwoKnobsAreTwoSteps)
{
    EditorRig rig;
    auto& p = rig.p();
    auto& size = *rig.control ("BODY A", 1);
    auto& decay = *rig.control ("BODY A", 2);
    const int sizeIndex = padIndex (0, PadParam::aSize), decayIndex = padIndex (0, PadParam::aDecay);
    const float sizeStart = rig.plain (sizeIndex), decayStart = rig.plain (decayIndex);
    const int before = steps (p);

    turnWheel (size, 3);
    const float sizeEnd = rig.plain (sizeIndex);
    turnWheel (decay, 3, -0.2f);
    const float decayEnd = rig.plain (decayIndex);
    ASSERT_NE (sizeEnd, sizeStart);
    ASSERT_NE (decayEnd, decayStart);
    EXPECT_EQ (steps (p), before + 1);   // the size's turn ended when the decay's began
    EXPECT_EQ (lastLabel (p), stepLabel (p, sizeIndex, sizeStart, sizeEnd));

    rig.e().undo();
    EXPECT_NEAR (rig.plain (decayIndex), decayStart, 1e-5f);
    EXPECT_NEAR (rig.plain (sizeIndex), sizeEnd, 1e-5f);
    rig.e().undo();
    EXPECT_NEAR (rig.plain (sizeIndex), sizeStart, 1e-5f);
    EXPECT_EQ (steps (p), before);
}
