#include <map>

#include "EditorRig.h"
#include "MenuRig.h"

#include "processor/HistoryNames.h"
#include "ui/widgets/OwnSteps.h"

using namespace velk::morvast;
using velk::morvast::ui::HistoryPanel;
using velk::test::EditorRig;
using velk::test::OpenGestures;
using velk::test::MenuCatcher;
using velk::test::Pointer;

namespace
{
const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);
const juce::ModifierKeys ctrlLeft (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);

juce::String lastLabel (VelkMorvastProcessor& p)
{
    return ::velk::morvast::HistoryNames::labelOf (p.getUndoManager().getUndoDescription());
}

int steps (VelkMorvastProcessor& p)
{
    return p.getUndoManager().getUndoDescriptions().size();
}


// A stand-in for a view of the user's own gestures (the pad panel): its press notes the values, its
// release changes what it is told to and records its own parameters into the editor's open gesture.
struct Recorder : juce::Component
{
    explicit Recorder (VelkMorvastEditor& e) : editor (e) {}
    void mouseDown (const juce::MouseEvent&) override { noted = editor.proc.currentValues(); }
    void mouseUp (const juce::MouseEvent&) override
    {
        if (change)
            change();
        editor.addGestureStep (before());
    }
    // The values now, with its own parameters as they were at the press.
    ParamValues before() const
    {
        auto v = editor.proc.currentValues();
        for (int i : own)
            v[(size_t) i] = noted[(size_t) i];
        return v;
    }
    VelkMorvastEditor& editor;
    ParamValues noted {};
    std::vector<int> own;
    std::function<void()> change;
};

// A value away from the parameter's default.
float away (int index)
{
    const auto& spec = getParamSpec (index);
    return spec.defaultValue == spec.max ? spec.min : spec.max;
}

void setPlain (VelkMorvastProcessor& p, int index, float v)
{
    auto* param = &p.parameter (index);
    param->setValueNotifyingHost (param->convertTo0to1 (v));
}
} // namespace

// A popup click, with the right button or Ctrl and the left, on a control with a MIDI target opens that
// target's MIDI menu at it and starts no gesture; on the content outside every module it opens nothing
// and starts a gesture.
TEST (EditorGestures, PopupClicks)
{
    for (auto mods : { rightButton, ctrlLeft })
    {
        EditorRig rig;
        MenuCatcher menus;
        Pointer pointer (rig.e());
        rig.e().selectPad (1);
        auto* decay = rig.control ("BODY A", 2);
        const int count = rig.e().gestureCount;
        pointer.click (*decay, mods);
        ASSERT_EQ (menus.shown.size(), 1u);
        EXPECT_EQ (menus.shown[0].anchor, decay);
        EXPECT_EQ (menus.lastHeader(), "2 A DECAY  |  MIDI");
        EXPECT_EQ (rig.e().gestureCount, count);

        pointer.click (rig.e().header.playKey, mods);   // an action target
        ASSERT_EQ (menus.shown.size(), 2u);
        EXPECT_EQ (menus.lastHeader(), "PLAY / STOP (STANDALONE)  |  MIDI");

        Pointer outside (rig.e());
        outside.press (rig.e().content, { 8.0f, 400.0f }, mods);
        outside.release (rig.e().content, { 8.0f, 400.0f });
        EXPECT_EQ (menus.shown.size(), 2u);
        EXPECT_EQ (rig.e().gestureCount, count + 1);
    }
}

// A plain click is no popup click: the same control starts a gesture and shows nothing.
TEST (EditorGestures, PlainClickIsAGesture)
{
    EditorRig rig;
    MenuCatcher menus;
    Pointer pointer (rig.e());
    const int count = rig.e().gestureCount;
    pointer.click (*rig.control ("BODY A", 2));
    EXPECT_TRUE (menus.shown.empty());
    EXPECT_EQ (rig.e().gestureCount, count + 1);
}

// Presses on views and docks that make their own steps start no gesture and name nothing: a view marked
// for itself only on itself, a panel marked with its children on them too.
TEST (EditorGestures, OwnStepsAreLeftAlone)
{
    struct Row
    {
        const char* name;
        ui::OwnSteps how;
        bool onChild;
        bool ignored;
    };
    const Row rows[] = { { "view", ui::OwnSteps::itself, false, true },
                         { "child of a view", ui::OwnSteps::itself, true, false },
                         { "dock", ui::OwnSteps::withChildren, false, true },
                         { "child of a dock", ui::OwnSteps::withChildren, true, true } };
    for (const auto& row : rows)
    {
        EditorRig rig;
        auto& p = rig.p();
        juce::Component view, child;
        view.addAndMakeVisible (child);
        rig.e().content.addAndMakeVisible (view);
        view.setBounds (30, 70, 200, 100);
        child.setBounds (10, 10, 50, 50);
        ui::markOwnSteps (view, row.how);

        // A step of its own, left unnamed by the view's own code until its release.
        auto& pressed = row.onChild ? child : view;
        const int count = rig.e().gestureCount;
        Pointer pointer (rig.e());
        pointer.press (pressed, { 5.0f, 5.0f });
        p.getUndoManager().beginNewTransaction();
        setPlain (p, GlobalParam::swing, 0.3f);
        p.addValuesStep ([&] { auto v = p.currentValues(); v[GlobalParam::swing] = 0.0f; return v; }());
        pointer.release (pressed, { 5.0f, 5.0f });

        EXPECT_EQ (rig.e().gestureCount, count + (row.ignored ? 0 : 1)) << row.name;
        EXPECT_EQ (p.getUndoManager().getUndoDescription().isEmpty(), row.ignored) << row.name;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (400);
        EXPECT_EQ (p.getUndoManager().getUndoDescription().isEmpty(), row.ignored) << row.name << " (later)";
    }
}

// The label comes from what the gesture recorded: several parameters name the first and count the
// others; actions but no parameter read CHANGE; a knob's step never counts a controller's move.
TEST (EditorGestures, LabelsFromWhatWasRecorded)
{
    struct Row
    {
        const char* name;
        std::vector<int> moved;
        bool padSetting;
        juce::String label;
    };
    const Row rows[] = {
        { "several", { padIndex (3, PadParam::level), GlobalParam::swing, PadParam::hard }, false, "1 HARDNESS + 2 MORE" },
        { "two", { GlobalParam::swing, padIndex (7, PadParam::tune) }, false, "8 TUNE + 1 MORE" },
        { "pad only", {}, true, "CHANGE" },
        { "pad and one", { GlobalParam::swing }, true, "" },
    };
    for (const auto& row : rows)
    {
        EditorRig rig;
        auto& p = rig.p();
        Recorder recorder (rig.e());
        rig.e().content.addAndMakeVisible (recorder);
        recorder.setBounds (30, 70, 100, 100);
        recorder.own = row.moved;
        recorder.change = [&] {
            for (int i : row.moved)
                setPlain (p, i, away (i));
            if (row.padSetting)
                p.getPadEngine().set ("hold", true);
            setPlain (p, GlobalParam::output, -20.0f);   // a controller's move, never recorded
        };
        const int before = steps (p);
        Pointer pointer (rig.e());
        pointer.click (recorder);
        EXPECT_EQ (steps (p), before + 1) << row.name;
        auto expected = row.label;
        if (expected.isEmpty())   // one parameter: its name with both values
        {
            auto* param = &p.parameter (GlobalParam::swing);
            auto text = [param] (float v) { return param->getText (param->convertTo0to1 (v), 24).trim(); };
            expected = "SWING  " + text (getParamSpec (GlobalParam::swing).defaultValue) + " > "
                       + text (away (GlobalParam::swing));
        }
        EXPECT_EQ (lastLabel (p), expected) << row.name;
    }
}

// A gesture that began within 300 ms of the last release is not named by that release's late naming
// while it lasts; its own release names it.
TEST (EditorGestures, LateNamingSkipsANewerGesture)
{
    EditorRig rig;
    auto& p = rig.p();
    Recorder recorder (rig.e());
    rig.e().content.addAndMakeVisible (recorder);
    recorder.setBounds (30, 70, 100, 100);

    Pointer first (rig.e());
    first.click (*rig.control ("PLAY", 3));   // a click on SWING that moves nothing

    Pointer second (rig.e());
    second.press (recorder, { 4.0f, 4.0f });
    setPlain (p, GlobalParam::swing, 0.4f);
    recorder.own = { GlobalParam::swing };
    rig.e().addGestureStep (recorder.before());   // recorded while the press lasts
    juce::MessageManager::getInstance()->runDispatchLoopUntil (400);
    EXPECT_EQ (p.getUndoManager().getNumActionsInCurrentTransaction(), 1);
    EXPECT_TRUE (p.getUndoManager().getCurrentTransactionName().isEmpty());

    second.release (recorder, { 4.0f, 4.0f });
    EXPECT_TRUE (lastLabel (p).startsWith ("SWING  ")) << lastLabel (p);
}

// A gesture left unnamed (its release never came) is named when the next one starts.
TEST (EditorGestures, NextPressNamesAnOpenStep)
{
    EditorRig rig;
    auto& p = rig.p();
    Recorder recorder (rig.e());
    rig.e().content.addAndMakeVisible (recorder);
    recorder.setBounds (30, 70, 100, 100);
    Pointer pointer (rig.e());
    pointer.press (recorder, { 4.0f, 4.0f });
    p.getPadEngine().set ("hold", true);
    Pointer next (rig.e());
    next.click (rig.e().content);
    EXPECT_EQ (lastLabel (p), "CHANGE");
}

// Another pad selected during a knob drag, by a digit key or from elsewhere (NEXT PAD by MIDI, seen by
// the timer): the drag ends first, its gesture ends (the host hears it) and its step is the one step
// left; the rest of the drag moves nothing.
TEST (EditorGestures, PadChangeDuringADragEndsIt)
{
    for (bool byKey : { true, false })
    {
        OpenGestures gestures;
        EditorRig rig;
        auto& p = rig.p();
        p.addListener (&gestures);
        auto* grit = rig.control ("STRIKER", 4);
        const auto centre = grit->getLocalBounds().getCentre().toFloat();
        const int before = steps (p);
        const float start = rig.plain (PadParam::grit);

        Pointer pointer (rig.e());
        pointer.press (*grit, centre);
        pointer.drag (*grit, centre.translated (0, -30));
        ASSERT_GT (rig.plain (PadParam::grit), start);
        EXPECT_EQ (gestures.open[PadParam::grit], 1);

        if (byKey)
        {
            EXPECT_TRUE (rig.e().keyPressed (juce::KeyPress ('3', {}, '3')));
        }
        else
        {
            p.selectPad (2);
            rig.e().timerCallback();
        }
        EXPECT_EQ (rig.e().boundPad, 2);
        EXPECT_EQ (gestures.open[PadParam::grit], 0) << byKey;
        EXPECT_EQ (steps (p), before + 1) << byKey;
        EXPECT_TRUE (lastLabel (p).startsWith ("1 GRIT  ")) << lastLabel (p);

        const float other = rig.plain (padIndex (2, PadParam::grit));
        pointer.drag (*grit, centre.translated (0, -60));
        pointer.release (*grit, centre.translated (0, -60));
        EXPECT_EQ (rig.plain (padIndex (2, PadParam::grit)), other) << byKey;
        EXPECT_EQ (gestures.open[padIndex (2, PadParam::grit)], 0) << byKey;
        EXPECT_EQ (steps (p), before + 1) << byKey;
        ASSERT_TRUE (p.getUndoManager().undo());
        EXPECT_NEAR (rig.plain (PadParam::grit), start, 1e-5f) << byKey;
        p.removeListener (&gestures);
    }
}
