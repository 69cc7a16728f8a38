// The VAIVÉN dock in the real editor over a real processor: opening and closing, its bindings, its
// layout, KEEP, ESC, and drags cut short by the dock closing.

#include "ui/VaivenRig.h"

#include "ui/docks/PadPanel.h"
#include "ui/docks/HistoryPanel.h"
#include "processor/HistoryNames.h"
#include "processor/RandomRolls.h"
#include "support/ProcessorAccess.h"

using namespace velk::morvast;
using namespace velk::test;

namespace
{
const int levelIdx = padIndex (0, PadParam::level);     // blended, linear 0..1
const int strikerIdx = padIndex (0, PadParam::striker); // stepped, a choice of seven

// Every parameter's plain value, to compare whole states.
ParamValues valuesOf (VelkMorvastProcessor& p) { return p.currentValues(); }

// Two states alike up to the parameters' own rounding between plain and normalised values.
void expectAlike (VelkMorvastProcessor& p, const ParamValues& a, const ParamValues& b, const char* what)
{
    for (int i = 0; i < numParams; ++i)
    {
        auto* param = &p.parameter (i);
        EXPECT_NEAR (param->convertTo0to1 (a[(size_t) i]), param->convertTo0to1 (b[(size_t) i]), 1e-6) << what << " " << i;
    }
}

// Runs every call posted so far: posted calls run in order, so a marker posted last has run after them.
void drainPosted()
{
    bool ran = false;
    juce::MessageManager::callAsync ([&ran] { ran = true; });
    ASSERT_TRUE (pumpUntil ([&ran] { return ran; }));
}

// A shore: the knobs with LEVEL, STRIKER and SWING (never morphed) of its own.
VelkMorvastProcessor::Shore shoreOf (const ParamValues& knobs, const char* name, float lvl, int strk)
{
    VelkMorvastProcessor::Shore s;
    s.name = name;
    s.values = knobs;
    s.values[(size_t) levelIdx] = lvl;
    s.values[(size_t) strikerIdx] = (float) strk;
    s.values[GlobalParam::swing] = 0.5f;
    return s;
}
} // namespace

// Opening closes WXYZ, keeps HISTORY, places the dock in the content and gives it the keyboard; closing
// changes no parameter and no shore. The WXYZ key's toggle closes VAIVÉN in turn.
TEST (EditorVaiven, ToggleClosesWxyzKeepsHistoryPlacesAndFocuses)
{
    EditorRig rig;
    auto& e = rig.e();
    e.addToDesktop (0);
    e.setVisible (true);

    e.toggle (VelkMorvastEditor::DockKind::wxyz);
    e.toggle (VelkMorvastEditor::DockKind::history);
    ASSERT_NE (e.padPanel, nullptr);
    const auto before = valuesOf (rig.p());

    e.toggle (VelkMorvastEditor::DockKind::vaiven);
    ASSERT_NE (e.vaivenDock, nullptr);
    EXPECT_EQ (e.padPanel, nullptr);
    EXPECT_NE (e.historyPanel, nullptr);
    EXPECT_EQ (e.vaivenDock->getParentComponent(), &e.content);
    EXPECT_EQ (e.vaivenDock->getBounds(), juce::Rectangle<int> (24, 400, 688, 336));
    EXPECT_TRUE (e.vaivenDock->isVisible());
    EXPECT_TRUE (pumpUntil ([&] { return e.vaivenDock != nullptr && e.vaivenDock->hasKeyboardFocus (false); }));

    e.toggle (VelkMorvastEditor::DockKind::wxyz);
    EXPECT_EQ (e.vaivenDock, nullptr);
    ASSERT_NE (e.padPanel, nullptr);
    e.toggle (VelkMorvastEditor::DockKind::wxyz);

    e.toggle (VelkMorvastEditor::DockKind::vaiven);
    e.toggle (VelkMorvastEditor::DockKind::vaiven);
    EXPECT_EQ (e.vaivenDock, nullptr);
    EXPECT_NE (e.historyPanel, nullptr);
    EXPECT_EQ (valuesOf (rig.p()), before);
    EXPECT_EQ (rig.p().getUndoManager().getNumActionsInCurrentTransaction(), 0);

    // The header key opens and closes it.
    e.header.vaivenKey.triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return e.vaivenDock != nullptr; }));
    e.header.vaivenKey.triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return e.vaivenDock == nullptr; }));
}

// The keys and boxes: their items, ids and MIDI targets; a host change shows; a click on a key and a
// pick in a box are one named step each, as on the plates.
TEST (EditorVaiven, Bindings)
{
    VaivenRig v;
    auto& d = v.dock();

    struct Box { juce::ComboBox& box; int param; juce::StringArray labels; };
    const Box boxes[] = {
        { d.routeBox, GlobalParam::vaivenRoute,
          { "2 SHORES", "3 SHORES", "4 SHORES", "5 SHORES", "6 SHORES", "7 SHORES", "8 SHORES" } },
        { d.rateBox, GlobalParam::vaivenTideRate,
          { "1/4", "1/2", "1 BAR", "2 BARS", "4 BARS", "8 BARS", "16 BARS", "32 BARS", "64 BARS" } },
        { d.shapeBox, GlobalParam::vaivenTideShape, { "SINE", "RAMP", "STEP", "HOLD" } },
        { d.crossingBox, GlobalParam::vaivenCrossing,
          { "CUT", "1/16", "1/4", "1/2", "1 BAR", "2 BARS", "4 BARS", "8 BARS", "16 BARS" } },
    };
    for (const auto& b : boxes)
    {
        ASSERT_EQ (b.box.getNumItems(), b.labels.size()) << b.param;
        for (int i = 0; i < b.labels.size(); ++i)
        {
            EXPECT_EQ (b.box.getItemText (i), b.labels[i]);
            EXPECT_EQ (b.box.getItemId (i), i + 1);
        }
        EXPECT_EQ (b.box.getProperties()["midiTarget"], juce::var (b.param));
        v.set (b.param, 2.0f);
        EXPECT_EQ (b.box.getSelectedId(), 3) << b.param;
    }

    struct Key { juce::TextButton& key; int param; };
    const Key keys[] = { { d.vaivenOnKey, GlobalParam::vaivenOn }, { d.tideKey, GlobalParam::vaivenTide },
                         { d.padKey, GlobalParam::vaivenPad } };
    for (const auto& k : keys)
    {
        EXPECT_EQ (k.key.getProperties()["midiTarget"], juce::var (k.param));
        EXPECT_FALSE (k.key.getWantsKeyboardFocus());
        v.set (k.param, 1.0f);
        EXPECT_TRUE (k.key.getToggleState());
        v.set (k.param, 0.0f);
        EXPECT_FALSE (k.key.getToggleState());
    }
    EXPECT_EQ (d.vaivenOnKey.getButtonText(), vaivenWord);

    // A click through the pointer handlers: the window's gesture makes it one named step.
    v.p().getUndoManager().clearUndoHistory();
    {
        Pointer pointer (v.e());
        pointer.click (d.tideKey);
    }
    EXPECT_EQ (v.plain (GlobalParam::vaivenTide), 1.0f);
    EXPECT_EQ (v.steps(), 1);
    EXPECT_TRUE (v.lastStep().startsWith (getParamSpec (GlobalParam::vaivenTide).name.toUpperCase() + "  "));
    v.p().getUndoManager().undo();
    EXPECT_EQ (v.plain (GlobalParam::vaivenTide), 0.0f);

    // A right click flips nothing: it is the MIDI menu's.
    {
        Pointer pointer (v.e());
        pointer.click (d.padKey, juce::ModifierKeys::rightButtonModifier);
    }
    EXPECT_EQ (v.plain (GlobalParam::vaivenPad), 0.0f);
    ASSERT_FALSE (v.menus.shown.empty());

    // A pick lands as its own step.
    v.p().getUndoManager().clearUndoHistory();
    d.routeBox.setSelectedId (6, juce::sendNotificationSync);
    EXPECT_EQ (v.plain (GlobalParam::vaivenRoute), 5.0f);
    EXPECT_EQ (v.steps(), 1);
    EXPECT_EQ (v.lastStep(), getParamSpec (GlobalParam::vaivenRoute).name.toUpperCase() + "  4 SHORES > 7 SHORES");
}

// Every child where the layout puts it; a dock too narrow for the column gives the strip nothing.
TEST (EditorVaiven, Layout)
{
    VaivenRig v;
    auto& d = v.dock();
    using R = juce::Rectangle<int>;
    struct Place { juce::Component& c; R at688; R at150; };
    const Place places[] = {
        { d.strip, { 16, 36, 468, 250 }, { 16, 36, 0, 182 } },
        { d.vaivenOnKey, { 496, 38, 84, 24 }, { 16, 38, 84, 24 } },
        { d.padKey, { 586, 38, 86, 24 }, { 106, 38, 28, 24 } },
        { d.routeBox, { 496, 84, 176, 24 }, { 16, 84, 118, 24 } },
        { d.tideKey, { 496, 116, 176, 24 }, { 16, 116, 118, 24 } },
        { d.rateBox, { 496, 162, 85, 24 }, { 16, 162, 56, 24 } },
        { d.shapeBox, { 587, 162, 85, 24 }, { 78, 162, 56, 24 } },
        { d.crossingBox, { 496, 208, 176, 24 }, { 16, 208, 118, 24 } },
        { d.closeKey, { 596, 300, 76, 24 }, { 58, 232, 76, 24 } },
        { d.keepKey, { 514, 300, 76, 24 }, { -24, 232, 76, 24 } },   // off the left edge, as placed from the right
    };
    for (const auto& p : places)
        EXPECT_EQ (p.c.getBounds(), p.at688) << p.c.getName() << " " << p.c.getBounds().toString();
    d.setSize (150, 268);
    for (const auto& p : places)
        EXPECT_EQ (p.c.getBounds(), p.at150) << p.c.getBounds().toString();
}

// KEEP writes the blend being heard: blended parameters mixed as the morph mixes them, stepped ones from
// the nearer shore (or the heaviest corner), the rest as the knobs are; an empty shore counts as the knobs.
TEST (EditorVaiven, KeepWritesTheBlendBeingHeard)
{
    struct Case
    {
        const char* name;
        bool pad;
        int route;
        float position, x, y;
        bool shoreCEmpty;
        float level;
        int striker;
    };
    const Case cases[] = {
        { "3 shores at 0.75", false, 1, 0.75f, 0, 0, false, 0.8f, 5 },   // half way from B to C
        { "2 shores at 0.75", false, 0, 0.75f, 0, 0, false, 0.5f, 3 },   // three quarters from A to B
        { "8 shores at 1", false, 6, 1.0f, 0, 0, false, 0.9f, 4 },       // H
        { "pad at the middle", true, 0, 0.0f, 0.5f, 0.5f, false, 0.55f, 0 }, // all four, W dominant
        { "C empty", false, 1, 0.75f, 0, 0, true, 0.4f, 0 },           // half way from B to the knobs
        { "at A", false, 3, 0.0f, 0, 0, false, 0.2f, 0 },
    };
    for (const auto& c : cases)
    {
        VaivenRig v;
        v.set (levelIdx, 0.2f);
        v.set (strikerIdx, 0.0f);
        v.set (GlobalParam::swing, 0.1f);
        const auto knobs = v.p().currentValues();
        VelkMorvastProcessor::Shores shores;
        shores[1] = shoreOf (knobs, "B", 0.6f, 3);
        shores[2] = shoreOf (knobs, "C", 1.0f, 5);
        shores[3] = shoreOf (knobs, "D", 0.4f, 2);
        for (int k = 4; k < 7; ++k)
            shores[(size_t) k] = shoreOf (knobs, "E", 0.7f, 1);
        shores[7] = shoreOf (knobs, "H", 0.9f, 4);
        if (c.shoreCEmpty)
            shores[2].reset();
        v.p().changeShores (shores, "SHORES");

        v.set (GlobalParam::vaivenOn, 1.0f);
        v.set (GlobalParam::vaivenCrossing, 0.0f);   // CUT: the morph is where it was sent
        v.set (GlobalParam::vaivenTideRate, 3.0f);
        v.set (GlobalParam::vaivenPad, c.pad ? 1.0f : 0.0f);
        v.set (GlobalParam::vaivenRoute, (float) c.route);
        v.set (GlobalParam::vaivenPos, c.position);
        v.set (GlobalParam::vaivenPadX, c.x);
        v.set (GlobalParam::vaivenPadY, c.y);
        v.play();

        const auto before = v.p().currentValues();
        v.p().getRandom().roll ({ Scope::body }, 0.0f, "BODY");   // at no amount: the ORIGINAL kept, nothing moved
        ASSERT_TRUE (v.p().getRandom().hasOriginal() && v.p().getRandom().hasLiveRoll()) << c.name;
        v.p().getUndoManager().clearUndoHistory();
        v.dock().keepKey.triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return v.steps() > 0; })) << c.name;

        EXPECT_NEAR (v.plain (levelIdx), c.level, 1e-5) << c.name;
        EXPECT_EQ (v.plain (strikerIdx), (float) c.striker) << c.name;
        EXPECT_EQ (v.plain (GlobalParam::swing), knobs[GlobalParam::swing]) << c.name;
        for (int rest : { GlobalParam::vaivenOn, GlobalParam::vaivenPos, GlobalParam::vaivenTide,
                          GlobalParam::vaivenPadX, GlobalParam::vaivenPadY })
            EXPECT_EQ (v.plain (rest), 0.0f) << c.name << " " << rest;
        for (int kept : { GlobalParam::vaivenRoute, GlobalParam::vaivenTideRate, GlobalParam::vaivenCrossing,
                          GlobalParam::vaivenPad })
            EXPECT_EQ (v.plain (kept), before[(size_t) kept]) << c.name;
        // Nothing else moved: every other parameter is where the knobs were.
        const auto now = v.p().currentValues();
        auto expected = knobs;
        for (int i : { levelIdx, strikerIdx })
            expected[(size_t) i] = now[(size_t) i];
        for (int i = GlobalParam::vaivenOn; i < numParams; ++i)
            expected[(size_t) i] = now[(size_t) i];
        expectAlike (v.p(), now, expected, c.name);

        EXPECT_EQ (v.steps(), 1);
        EXPECT_EQ (v.lastStep(), vaivenWord + "  KEEP");
        EXPECT_EQ (v.e().getStatusText(), vaivenWord + "  |  KEPT: THE KNOBS ARE THE BLEND NOW  |  UNDO TAKES IT BACK");
        EXPECT_FALSE (v.p().getRandom().hasOriginal());
        EXPECT_FALSE (v.p().getRandom().isShowingOriginal());
        EXPECT_FALSE (v.p().getRandom().hasLiveRoll());
        EXPECT_EQ (v.p().getShores()[1]->name, "B");

        v.p().getUndoManager().undo();
        expectAlike (v.p(), v.p().currentValues(), before, c.name);
    }
}

// With VAIVÉN off there is nothing to keep: no value moves, no step is made, and the status says so.
TEST (EditorVaiven, KeepWithVaivenOff)
{
    VaivenRig v;
    v.fillShore (1, 5);
    v.set (GlobalParam::vaivenPos, 1.0f);
    v.play();
    v.p().getRandom().roll ({ Scope::body }, 0.0f, "BODY");   // at no amount: nothing moves
    v.p().getRandom().swapSides (HistoryNames::name ("ORIGINAL"));
    ASSERT_TRUE (v.p().getRandom().isShowingOriginal());
    v.p().getUndoManager().beginNewTransaction ("EARLIER");
    v.set (levelIdx, 0.3f);
    v.p().addValuesStep ([&] { auto b = v.p().currentValues(); b[(size_t) levelIdx] = 0.75f; return b; }());
    const auto before = v.p().currentValues();
    const int steps = v.steps();

    v.dock().keep();
    EXPECT_EQ (v.p().currentValues(), before);
    EXPECT_EQ (v.steps(), steps);
    EXPECT_EQ (v.p().getUndoManager().getUndoDescription(), "EARLIER");
    EXPECT_TRUE (v.p().getRandom().isShowingOriginal());
    EXPECT_EQ (v.e().getStatusText(), vaivenWord + "  |  OFF: NOTHING TO KEEP");
}

// ESC in the dock goes to the window's ladder (posted): it closes the dock before HISTORY, and is not
// used with a modifier. A posted close arriving after the dock closed another way, or after a new dock
// opened, or after the window closed, does nothing.
TEST (EditorVaiven, EscapeAndTheLateClose)
{
    {
        VaivenRig v;
        auto& e = v.e();
        e.toggle (VelkMorvastEditor::DockKind::history);
        EXPECT_FALSE (v.dock().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
        EXPECT_TRUE (v.dock().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        EXPECT_NE (e.vaivenDock, nullptr);   // posted, not inside the key handler
        ASSERT_TRUE (pumpUntil ([&] { return e.vaivenDock == nullptr; }));
        EXPECT_NE (e.historyPanel, nullptr);

        // With MIDI learn armed the ladder cancels learning first.
        e.toggle (VelkMorvastEditor::DockKind::vaiven);
        v.p().getMidiMap().armLearn (GlobalParam::vaivenPos);
        EXPECT_TRUE (e.vaivenDock->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        ASSERT_TRUE (pumpUntil ([&] { return ! v.p().getMidiMap().isLearning(); }));
        EXPECT_NE (e.vaivenDock, nullptr);

        // The editor's own ESC closes it too.
        EXPECT_TRUE (e.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        EXPECT_EQ (e.vaivenDock, nullptr);

        // CLOSE posts; a dock closed another way and opened again meanwhile is not the one it closes.
        e.toggle (VelkMorvastEditor::DockKind::vaiven);
        e.vaivenDock->onClose();
        e.toggle (VelkMorvastEditor::DockKind::vaiven);
        e.toggle (VelkMorvastEditor::DockKind::vaiven);
        drainPosted();
        ASSERT_NE (e.vaivenDock, nullptr);
        e.vaivenDock->closeKey.triggerClick();
        EXPECT_TRUE (pumpUntil ([&] { return e.vaivenDock == nullptr; }));
    }
    {
        // A close posted by a dock whose window is gone by the time it runs.
        VaivenRig v;
        v.dock().onClose();
        v.dock().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        v.rig.editor.reset();
        drainPosted();
    }
}

// A drag cut short by the dock going away (ESC, CLOSE, another dock opening, the window closing) ends
// its change gestures and becomes its step, as a release would.
TEST (EditorVaiven, DragCutShortEndsItsGesturesAndKeepsItsStep)
{
    enum How { escape, close, wxyz, window };
    for (const bool pad : { false, true })
        for (const How how : { escape, close, wxyz, window })
        {
            VaivenRig v;
            OpenGestures gestures;
            v.p().addListener (&gestures);
            v.set (GlobalParam::vaivenPad, pad ? 1.0f : 0.0f);
            const auto start = v.p().currentValues();

            Pointer pointer (v.e());
            auto& strip = v.strip();
            pointer.press (strip, { 1.0f, 130.0f });
            pointer.drag (strip, { 90.0f, 40.0f });
            EXPECT_GT (gestures.openCount(), 0);

            switch (how)
            {
                case escape:
                    v.dock().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
                    ASSERT_TRUE (pumpUntil ([&] { return v.e().vaivenDock == nullptr; }));
                    break;
                case close:
                    v.dock().closeKey.triggerClick();
                    ASSERT_TRUE (pumpUntil ([&] { return v.e().vaivenDock == nullptr; }));
                    break;
                case wxyz:
                    v.e().toggle (VelkMorvastEditor::DockKind::wxyz);
                    ASSERT_EQ (v.e().vaivenDock, nullptr);
                    break;
                case window:
                    v.rig.editor.reset();
                    break;
            }

            EXPECT_EQ (gestures.openCount(), 0) << pad << how;
            EXPECT_FALSE (gestures.endWithoutBegin);
            EXPECT_FALSE (gestures.doubleBegin);
            EXPECT_EQ (gestures.begun, pad ? 2 : 1);
            EXPECT_EQ (v.steps(), 1) << pad << how;
            EXPECT_EQ (v.lastStep(), vaivenWord + (pad ? "  THE PUCK" : "  THE FERRY"));
            EXPECT_NE (v.p().currentValues(), start);
            v.p().getUndoManager().undo();
            EXPECT_EQ (v.p().currentValues(), start) << pad << how;
            v.p().removeListener (&gestures);
        }
}

// Both faces while the morph runs through processBlock: the ferry half way through a glide, the puck on
// the tide's round, each drawn where the audio thread says the sound is. With VELK_SCREENSHOTS set, the
// window is written there for a look.
TEST (EditorVaiven, FacesFollowTheRunningMorph)
{
    VaivenRig v;
    v.fillShore (1, 3);
    v.fillShore (2, 12);
    v.fillShore (3, 28);
    v.set (GlobalParam::vaivenOn, 1.0f);
    v.set (GlobalParam::vaivenRoute, 2.0f);      // 4 SHORES
    v.set (GlobalParam::vaivenCrossing, 2.0f);   // 1/4: a beat per station
    v.set (GlobalParam::vaivenPos, 0.0f);
    v.play (4);
    v.set (GlobalParam::vaivenPos, 1.0f);
    v.play (60);                                 // about a beat of the three the route takes
    const float shown = v.p().getVaivenShown().position;
    ASSERT_GT (shown, 0.1f);
    ASSERT_LT (shown, 0.9f);

    const auto& palette = velk::test::palette();
    auto& strip = v.strip();
    const float o = strip.slotWidth();
    auto image = v.rig.render();
    const auto origin = strip.getBounds().getPosition() + v.dock().getPosition();
    auto ferryAt = [&] (float position) {
        const auto x = juce::roundToInt (position * 3.0f * o + o / 2.0f);
        return juce::Rectangle<int> (x - 3, 40, 7, 7) + origin;
    };
    EXPECT_GT (pixelsNear (image, ferryAt (shown), palette.accent, 12), 12);
    EXPECT_EQ (pixelsNear (image, ferryAt (1.0f), palette.accent, 12), 0);
    const auto folder = juce::SystemStats::getEnvironmentVariable ("VELK_SCREENSHOTS", {});
    auto write = [&folder] (const juce::Image& picture, const char* name) {
        if (folder.isEmpty())
            return;
        juce::File (folder).createDirectory();
        juce::FileOutputStream out (juce::File (folder).getChildFile (name));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (picture, out);
    };
    write (image, "vaiven-strip.png");

    v.set (GlobalParam::vaivenPad, 1.0f);
    v.set (GlobalParam::vaivenTide, 1.0f);
    v.set (GlobalParam::vaivenTideShape, 0.0f);  // SINE: a circle round the puck
    v.set (GlobalParam::vaivenTideRate, 0.0f);   // a quarter note
    v.set (GlobalParam::vaivenPadX, 0.5f);
    v.set (GlobalParam::vaivenPadY, 0.5f);
    v.p().setPlaying (true);
    v.play (20);
    const float x = v.p().getVaivenShown().x, y = v.p().getVaivenShown().y;
    ASSERT_GT (std::hypot (x - 0.5f, y - 0.5f), 0.25f);   // out on the circle, not at the target

    image = v.rig.render();
    const float s = strip.padSide();
    const auto puck = juce::Point<float> (0.5f + x * s, s + 0.5f - y * s).roundToInt() + origin;
    EXPECT_GT (pixelsNear (image, juce::Rectangle<int> (puck.x - 2, puck.y - 2, 5, 5), palette.accent, 12), 12);
    write (image, "vaiven-pad.png");
}

// Ctrl-Z in the middle of a ferry or puck drag first ends the drag as its own step, then undoes it: the
// values are back where the drag began, REDO has the drag, and the rest of the drag moves nothing.
TEST (EditorVaiven, UndoMidDragEndsTheDragAsItsStepFirst)
{
    for (const bool pad : { false, true })
    {
        VaivenRig v;
        OpenGestures gestures;
        v.p().addListener (&gestures);
        v.set (GlobalParam::vaivenPad, pad ? 1.0f : 0.0f);
        v.p().getUndoManager().clearUndoHistory();
        const auto start = v.p().currentValues();

        Pointer pointer (v.e());
        auto& strip = v.strip();
        pointer.press (strip, { 1.0f, 130.0f });
        pointer.drag (strip, { 90.0f, 40.0f });
        const auto moved = v.p().currentValues();
        ASSERT_NE (moved, start);

        ASSERT_TRUE (v.e().keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)));
        EXPECT_EQ (v.p().currentValues(), start) << pad;
        EXPECT_EQ (gestures.openCount(), 0);
        EXPECT_EQ (v.steps(), 0);
        EXPECT_EQ (::velk::morvast::HistoryNames::labelOf (v.p().getUndoManager().getRedoDescription()),
                   vaivenWord + (pad ? "  THE PUCK" : "  THE FERRY"));

        pointer.drag (strip, { 120.0f, 20.0f });
        pointer.release (strip, { 120.0f, 20.0f });
        EXPECT_EQ (v.p().currentValues(), start) << pad;
        EXPECT_EQ (v.steps(), 0);
        v.e().redo();
        EXPECT_EQ (v.p().currentValues(), moved) << pad;
        v.p().removeListener (&gestures);
    }
}
