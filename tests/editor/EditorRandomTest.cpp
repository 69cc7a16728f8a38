// The RANDOM and RESET docks in the real editor over a real processor: opening and closing (one dock in
// the area at a time, the state kept in the settings file), ROLL, AMOUNT, ORIGINAL, RESET, ESC, the MIDI
// request, drags cut short by a closing, and both docks drawn.

#include "EditorRig.h"
#include "ui/docks/PadPanel.h"
#include "processor/RandomRolls.h"
#include "sound/FactoryParts.h"
#include "support/MessagePump.h"
#include "support/XWindowImage.h"
#include "ui/docks/HistoryPanel.h"

using namespace velk::morvast;
using namespace velk::morvast::ui;
using velk::morvast::ui::HistoryPanel;
using velk::morvast::ui::RandomDock;
using velk::test::EditorRig;
using Score = VelkMorvastProcessor::Score;

namespace
{
const juce::KeyPress esc (juce::KeyPress::escapeKey);

void settle()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

// A fresh settings file (or none) for each editor.
void clearSettings()
{
    VelkMorvastEditor::settingsFile().deleteFile();
}

juce::String stored (const juce::String& key)
{
    auto xml = juce::parseXML (VelkMorvastEditor::settingsFile().loadFileAsString());
    if (xml == nullptr)
        return "(no file)";
    for (auto* v : xml->getChildIterator())
        if (v->getStringAttribute ("name") == key)
            return v->getStringAttribute ("val");
    return "(none)";
}

juce::String lastLabel (VelkMorvastProcessor& p)
{
    return ::velk::morvast::HistoryNames::labelOf (p.getUndoManager().getUndoDescription());
}

int steps (VelkMorvastProcessor& p)
{
    return p.getUndoManager().getUndoDescriptions().size();
}

bool sameValues (const ParamValues& a, const ParamValues& b)
{
    for (int j = 0; j < numParams; ++j)
        if (std::abs (a[(size_t) j] - b[(size_t) j]) > 2e-6f * std::max (1.0f, std::abs (b[(size_t) j])))
            return false;
    return true;
}

juce::StringArray idsOf (RandomDock& d)
{
    juce::StringArray ids;
    for (auto& k : d.chipKeys)
        ids.add (k->id);
    return ids;
}

// An AMOUNT drag as the slider reports one: its start, the value moving, its end.
void dragAmount (RandomDock& d, double to)
{
    d.amount.onDragStart();
    d.amount.setValue (to, juce::sendNotificationSync);
    d.amount.onDragEnd();
}
// What the sound, the score and the history were before a drag.
struct BeforeDrag
{
    velk::morvast::ParamValues values;
    Score score;
    int steps = 0;
};

// Rolls once in an open RANDOM dock, then holds AMOUNT mid-drag at 40 %: a score that has moved and a
// drag not yet ended.
BeforeDrag holdAmountAfterARoll (EditorRig& rig)
{
    auto& p = rig.p();
    p.getRandom().getGenerator().setSeed (777);
    rig.e().toggle (VelkMorvastEditor::DockKind::random);
    auto& d = *rig.e().randomDock;
    d.setState ("0|BODY PATTERN PARTS|0");
    d.roll();
    BeforeDrag before { p.currentValues(), p.getScore(), steps (p) };

    d.amount.onDragStart();
    d.amount.setValue (70.0, juce::sendNotificationSync);
    d.amount.setValue (40.0, juce::sendNotificationSync);
    return before;
}
} // namespace

// RANDOM opens in its place with its chips and tooltips, lit; closing stores "amount|ids|where", and the
// next opening reads it back. CLOSE closes one message later; a stale close leaves a newer dock open.
TEST (EditorRandom, OpenCloseAndState)
{
    clearSettings();
    EditorRig rig;
    auto& e = rig.e();
    ASSERT_TRUE (e.header.randomKey.isEnabled());
    e.header.randomKey.onClick();
    ASSERT_NE (e.randomDock, nullptr);
    auto& d = *e.randomDock;
    EXPECT_EQ (d.getParentComponent(), &e.content);
    EXPECT_EQ (d.getBounds(), juce::Rectangle<int> (24, 400, 688, 336));
    EXPECT_TRUE (e.header.randomKey.getToggleState());
    EXPECT_EQ (idsOf (d), juce::StringArray ({ "STRIKER", "BODY", "WIRE", "DAMPER", "PAD", "PARTS", "PATTERN", "CASE", "VAIVEN" }));
    EXPECT_EQ (d.chipKeys[2]->getTooltip(), "WIRE: its type, amount and back (it never switches the wire on)");
    EXPECT_EQ (d.whereKeys[1]->getButtonText(), "EVERY PAD");
    EXPECT_EQ (d.quickKeys[3].first->getTooltip(), "Tick everything");
    EXPECT_EQ (d.quickKeys[2].first->getTooltip(), "Tick STRIKER, BODY, WIRE, DAMPER, PAD, PARTS, PATTERN, CASE");
    EXPECT_FALSE (d.originalKey.isVisible());
    EXPECT_EQ (d.getState(), "60|STRIKER BODY|0");

    d.setState ("35|CASE PARTS|1");
    e.header.randomKey.onClick();
    EXPECT_EQ (e.randomDock, nullptr);
    EXPECT_FALSE (e.header.randomKey.getToggleState());
    EXPECT_EQ (stored ("random"), "35|PARTS CASE|1");

    e.toggle (VelkMorvastEditor::DockKind::random);
    EXPECT_EQ (e.randomDock->getState(), "35|PARTS CASE|1");
    auto staleClose = e.randomDock->onClose;
    e.randomDock->closeKey.onClick();
    EXPECT_NE (e.randomDock, nullptr) << "not closed inside its own handler";
    settle();
    EXPECT_EQ (e.randomDock, nullptr);

    e.toggle (VelkMorvastEditor::DockKind::random);
    staleClose();
    settle();
    EXPECT_NE (e.randomDock, nullptr) << "a close from a dock since gone";

    auto lateClose = e.randomDock->onClose;
    auto lateEscape = e.randomDock->onEscape;
    rig.editor.reset();
    lateClose();
    lateEscape();
    settle();
}

// Closing the window with a dock open keeps the dock's state, as its key would.
TEST (EditorRandom, ClosingTheWindowStoresTheState)
{
    for (bool reset : { false, true })
    {
        clearSettings();
        EditorRig rig;
        if (reset)
            rig.e().toggle (VelkMorvastEditor::DockKind::reset);
        else
            rig.e().toggle (VelkMorvastEditor::DockKind::random);
        auto& d = reset ? *rig.e().resetDock : *rig.e().randomDock;
        d.setState ("12|PAD|1");
        rig.editor.reset();
        EXPECT_EQ (stored (reset ? "reset" : "random"), "12|PAD|1");
    }
}

// One dock in the area: each of RANDOM, RESET and WXYZ closes the other two when it opens (RANDOM's state
// stored first); HISTORY stays open beside them.
TEST (EditorRandom, DocksCloseEachOther)
{
    clearSettings();
    EditorRig rig;
    auto& e = rig.e();
    e.toggle (VelkMorvastEditor::DockKind::history);
    struct Step
    {
        const char* name;
        VelkMorvastEditor::DockKind open;
        bool random, reset, wxyz, vaiven;
    };
    using Kind = VelkMorvastEditor::DockKind;
    const Step steps[] = {
        { "RANDOM", Kind::random, true, false, false, false },
        { "RESET after RANDOM", Kind::reset, false, true, false, false },
        { "RANDOM after RESET", Kind::random, true, false, false, false },
        { "WXYZ after RANDOM", Kind::wxyz, false, false, true, false },
        { "RESET after WXYZ", Kind::reset, false, true, false, false },
        { "WXYZ after RESET", Kind::wxyz, false, false, true, false },
        { "VAIVEN after WXYZ", Kind::vaiven, false, false, false, true },
        { "RANDOM after VAIVEN", Kind::random, true, false, false, false },
        { "VAIVEN after RANDOM", Kind::vaiven, false, false, false, true },
        { "RESET after VAIVEN", Kind::reset, false, true, false, false },
        { "VAIVEN after RESET", Kind::vaiven, false, false, false, true },
        { "WXYZ after VAIVEN", Kind::wxyz, false, false, true, false },
        { "RANDOM after WXYZ", Kind::random, true, false, false, false },
    };
    for (const auto& s : steps)
    {
        if (e.randomDock != nullptr)
            e.randomDock->setState ("44|DAMPER|1");
        e.toggle (s.open);
        EXPECT_EQ (e.randomDock != nullptr, s.random) << s.name;
        EXPECT_EQ (e.resetDock != nullptr, s.reset) << s.name;
        EXPECT_EQ (e.padPanel != nullptr, s.wxyz) << s.name;
        EXPECT_EQ (e.vaivenDock != nullptr, s.vaiven) << s.name;
        EXPECT_EQ (e.header.randomKey.getToggleState(), s.random) << s.name;
        EXPECT_EQ (e.header.resetKey.getToggleState(), s.reset) << s.name;
        EXPECT_EQ (e.header.wxyzKey.getToggleState(), s.wxyz) << s.name;
        EXPECT_NE (e.historyPanel, nullptr) << s.name;
        if (juce::String (s.name) == "VAIVEN after RANDOM")
        {
            EXPECT_EQ (stored ("random"), "44|DAMPER|1") << "closing RANDOM for VAIVEN keeps its state";
        }
    }
    EXPECT_EQ (stored ("random"), "44|DAMPER|1");
    EXPECT_EQ (e.resetDock, nullptr);
    e.toggle (VelkMorvastEditor::DockKind::reset);
    EXPECT_EQ (e.resetDock->getBounds(), juce::Rectangle<int> (24, 400, 688, 336));
    EXPECT_EQ (idsOf (*e.resetDock),
               juce::StringArray ({ "STRIKER", "BODY", "WIRE", "DAMPER", "PAD", "CASE", "PLAY", "PARTS", "PATTERN", "SHORES" }));
    EXPECT_EQ (e.resetDock->getState(), "60|STRIKER BODY WIRE DAMPER|0");
    EXPECT_FALSE (e.resetDock->amount.isVisible());
}

// ESC takes the docks in the window's order: a pending MIDI learn, RANDOM, RESET, VAIVÉN, then HISTORY. From
// inside a dock it goes the same way, one message later.
TEST (EditorRandom, EscapeRungs)
{
    for (bool fromDock : { false, true })
    {
        clearSettings();
        EditorRig rig;
        auto& e = rig.e();
        e.toggle (VelkMorvastEditor::DockKind::history);
        e.toggle (VelkMorvastEditor::DockKind::random);
        rig.p().getMidiMap().armLearn (GlobalParam::swing);
        auto press = [&] {
            if (fromDock && (e.randomDock != nullptr || e.resetDock != nullptr))
            {
                auto& d = e.randomDock != nullptr ? *e.randomDock : *e.resetDock;
                EXPECT_TRUE (d.keyPressed (esc));
                settle();
            }
            else
            {
                EXPECT_TRUE (e.keyPressed (esc));
            }
        };
        press();
        EXPECT_FALSE (rig.p().getMidiMap().isLearning());
        EXPECT_NE (e.randomDock, nullptr) << fromDock;
        press();
        EXPECT_EQ (e.randomDock, nullptr) << fromDock;
        EXPECT_NE (e.historyPanel, nullptr) << fromDock;
        e.toggle (VelkMorvastEditor::DockKind::reset);
        press();
        EXPECT_EQ (e.resetDock, nullptr) << fromDock;
        EXPECT_NE (e.historyPanel, nullptr) << fromDock;
        e.toggle (VelkMorvastEditor::DockKind::vaiven);
        EXPECT_TRUE (e.keyPressed (esc));
        EXPECT_EQ (e.vaivenDock, nullptr) << fromDock;
        EXPECT_NE (e.historyPanel, nullptr) << fromDock;
        press();
        EXPECT_EQ (e.historyPanel, nullptr) << fromDock;
    }
}

// ROLL for the selected pad or every pad: one step, the note, the ORIGINAL key shown.
TEST (EditorRandom, RollTexts)
{
    struct Row
    {
        int where;
        const char* label;
        const char* note;
        bool otherPadMoves;
    };
    const Row rows[] = {
        { 0, "RANDOM  STRIKER BODY  (BOLD)",
          "RANDOM  STRIKER BODY  (PAD 3)   AMOUNT IS LIVE: DRAG IT, ALL THE WAY LEFT IS YOURS BACK", false },
        { 1, "RANDOM  STRIKER BODY EVERY PAD  (BOLD)",
          "RANDOM  STRIKER BODY  (EVERY PAD)   AMOUNT IS LIVE: DRAG IT, ALL THE WAY LEFT IS YOURS BACK", true },
    };
    for (const auto& row : rows)
    {
        clearSettings();
        EditorRig rig;
        auto& e = rig.e();
        e.selectPad (2);
        e.toggle (VelkMorvastEditor::DockKind::random);
        auto& d = *e.randomDock;
        d.whereKeys[(size_t) row.where]->onClick();
        const auto before = rig.p().currentValues();
        d.actionKey.onClick();
        EXPECT_EQ (steps (rig.p()), 1);
        EXPECT_EQ (lastLabel (rig.p()), row.label);
        EXPECT_EQ (d.note, row.note);
        EXPECT_TRUE (d.originalKey.isVisible());
        EXPECT_EQ (d.originalKey.getButtonText(), "ORIGINAL");
        const auto after = rig.p().currentValues();
        bool otherMoved = false;
        for (int j = 0; j < paramsPerPad; ++j)
            otherMoved = otherMoved || after[(size_t) padIndex (5, j)] != before[(size_t) padIndex (5, j)];
        EXPECT_EQ (otherMoved, row.otherPadMoves) << row.where;
    }
}

// AMOUNT after a roll at 100 %: to 37 % and to 0, one named step each; at 0 the sound is what it was
// before the roll; the RANDOM side follows.
TEST (EditorRandom, AmountDrags)
{
    clearSettings();
    EditorRig rig;
    auto& e = rig.e();
    auto& p = rig.p();
    p.getRandom().getGenerator().setSeed (4242);
    e.toggle (VelkMorvastEditor::DockKind::random);
    auto& d = *e.randomDock;
    d.setState ("100|STRIKER BODY PATTERN|0");
    const auto original = p.currentValues();
    const Score originalBench = p.getScore();
    d.roll();
    const auto rolled = p.currentValues();
    ASSERT_FALSE (sameValues (rolled, original));

    struct Row
    {
        double to;
        const char* label;
        const char* note;
    };
    const Row rows[] = {
        { 37.0, "RANDOM AMOUNT  37%", "RANDOM  AMOUNT 37%  (ALL THE WAY LEFT: YOURS BACK)" },
        { 0.0, "RANDOM AMOUNT  0%  (YOURS BACK)", "RANDOM  AMOUNT 0%  (YOURS BACK)" },
    };
    for (const auto& row : rows)
    {
        const int before = steps (p);
        dragAmount (d, row.to);
        EXPECT_EQ (steps (p), before + 1) << row.to;
        EXPECT_EQ (lastLabel (p), row.label);
        EXPECT_EQ (d.note, row.note);
        EXPECT_TRUE (sameValues (p.getRandom().getResultValues(), p.currentValues())) << row.to;
        EXPECT_FALSE (sameValues (p.currentValues(), rolled)) << row.to;
    }
    EXPECT_TRUE (sameValues (p.currentValues(), original)) << "all the way left: yours back";
    EXPECT_TRUE (VelkMorvastProcessor::sameScore (p.getScore(), originalBench));

    p.getUndoManager().undo();
    p.getUndoManager().undo();
    EXPECT_TRUE (sameValues (p.currentValues(), rolled)) << "two undos: the roll again";
}

// Without a live roll (none yet, or a RESET dropped it) AMOUNT moves and nothing else happens.
TEST (EditorRandom, AmountWithoutLiveRollDoesNothing)
{
    clearSettings();
    EditorRig rig;
    auto& e = rig.e();
    e.toggle (VelkMorvastEditor::DockKind::random);
    auto& d = *e.randomDock;
    const auto values = rig.p().currentValues();
    dragAmount (d, 20.0);
    d.amount.setValue (90.0, juce::sendNotificationSync);
    EXPECT_FALSE (rig.p().getUndoManager().canUndo());
    EXPECT_TRUE (sameValues (rig.p().currentValues(), values));
    EXPECT_EQ (d.note, "");

    d.roll();
    rig.p().getRandom().reset ({ velk::morvast::Scope::play }, "PLAY");
    const int before = steps (rig.p());
    const auto now = rig.p().currentValues();
    dragAmount (d, 10.0);
    EXPECT_EQ (steps (rig.p()), before);
    EXPECT_TRUE (sameValues (rig.p().currentValues(), now));
}

// ORIGINAL then BACK TO RANDOM: two steps of those names; the selected pad stays as it is now.
TEST (EditorRandom, OriginalPressedTwice)
{
    clearSettings();
    EditorRig rig;
    auto& e = rig.e();
    auto& p = rig.p();
    e.toggle (VelkMorvastEditor::DockKind::random);
    auto& d = *e.randomDock;
    d.setState ("90|BODY PARTS|1");
    const auto original = p.currentValues();
    d.originalKey.onClick();   // nothing to go back to yet
    EXPECT_FALSE (p.getUndoManager().canUndo());
    d.roll();
    const auto rolled = p.currentValues();
    const Score rolledBench = p.getScore();
    e.selectPad (6);

    d.originalKey.onClick();
    EXPECT_EQ (lastLabel (p), "ORIGINAL");
    EXPECT_TRUE (sameValues (p.currentValues(), original));
    EXPECT_EQ (d.originalKey.getButtonText(), "BACK TO RANDOM");
    EXPECT_EQ (d.note, "ORIGINAL: WHAT YOU HAD BEFORE YOU ROLLED");
    EXPECT_EQ (p.getScore().selectedPad, 6);

    d.originalKey.onClick();
    EXPECT_EQ (lastLabel (p), "BACK TO RANDOM");
    EXPECT_TRUE (sameValues (p.currentValues(), rolled));
    EXPECT_TRUE (VelkMorvastProcessor::sameScore (p.getScore(), rolledBench));
    EXPECT_EQ (d.originalKey.getButtonText(), "ORIGINAL");
    EXPECT_EQ (d.note, "BACK TO THE ROLL");
    EXPECT_EQ (p.getScore().selectedPad, 6);
    EXPECT_EQ (steps (p), 3);
}

// RESET: each choice one step with its label and note, or none when there is nothing to do.
TEST (EditorRandom, ResetActions)
{
    struct Row
    {
        const char* state;
        bool dress;
        const char* label;   // empty: no step
        const char* note;
    };
    const Row rows[] = {
        { "0|CASE|1", true, "RESET  CASE EVERY PAD", "RESET  CASE  (EVERY PAD)  (UNDO TAKES IT BACK)" },
        { "0|STRIKER|0", true, "RESET  STRIKER", "RESET  STRIKER  (PAD 4)  (UNDO TAKES IT BACK)" },
        { "0|PARTS|0", true, "RESET  PARTS", "RESET  PARTS  (PAD 4)  (UNDO TAKES IT BACK)" },
        { "0|PATTERN|0", true, "RESET  PATTERN", "RESET  PATTERN  (PAD 4)  (UNDO TAKES IT BACK)" },
        { "0|SHORES|0", true, "RESET  SHORES", "RESET  SHORES  (PAD 4)  (UNDO TAKES IT BACK)" },
        { "0|STRIKER BODY CASE PLAY|1", false, "", "RESET  STRIKER BODY CASE PLAY  (EVERY PAD)  (UNDO TAKES IT BACK)" },
    };
    for (const auto& row : rows)
    {
        clearSettings();
        EditorRig rig;
        auto& e = rig.e();
        auto& p = rig.p();
        velk::test::loadDefaultScore (p);
        e.selectPad (3);
        if (row.dress)
        {
            for (int i : { padIndex (3, PadParam::hard), (int) GlobalParam::spaceSize, (int) GlobalParam::echoTime })
                p.parameter (i).setValueNotifyingHost (0.9f);
            inside (p).score.parts[3][0] = getFactoryParts()[7];
            inside (p).score.pattern.velocity[3][4] = 0.8f;
            inside (p).putShores ({ std::nullopt, VelkMorvastProcessor::Shore { "ONE", p.currentValues() } });
        }
        e.toggle (VelkMorvastEditor::DockKind::reset);
        auto& d = *e.resetDock;
        d.setState (row.state);
        d.actionKey.onClick();
        EXPECT_EQ (steps (p), juce::String (row.label).isEmpty() ? 0 : 1) << row.state;
        if (juce::String (row.label).isNotEmpty())
        {
            EXPECT_EQ (lastLabel (p), row.label);
        }
        EXPECT_EQ (d.note, row.note);
        EXPECT_NE (e.resetDock, nullptr) << "RESET stays open";
    }

    clearSettings();
    EditorRig rig;
    rig.e().toggle (VelkMorvastEditor::DockKind::reset);
    rig.e().resetDock->onRoll ({}, 0.0f);
    EXPECT_EQ (rig.e().resetDock->note, "NOTHING TICKED");
    EXPECT_FALSE (rig.p().getUndoManager().canUndo());
}

// A dock closed while AMOUNT is held finishes the drag first: one named step that undoes the whole drag,
// however it closes.
TEST (EditorRandom, ClosedMidDrag)
{
    struct Row
    {
        const char* name;
        std::function<void (EditorRig&)> close;
    };
    const Row rows[] = {
        { "ESC", [] (EditorRig& r) { r.e().keyPressed (esc); } },
        { "its key", [] (EditorRig& r) { r.e().header.randomKey.onClick(); } },
        { "RESET opening", [] (EditorRig& r) { r.e().toggle (VelkMorvastEditor::DockKind::reset); } },
        { "WXYZ opening", [] (EditorRig& r) { r.e().toggle (VelkMorvastEditor::DockKind::wxyz); } },
        { "the window closing", [] (EditorRig& r) { r.editor.reset(); } },
    };
    for (const auto& row : rows)
    {
        clearSettings();
        EditorRig rig;
        auto& p = rig.p();
        const auto [start, startBench, before] = holdAmountAfterARoll (rig);
        ASSERT_FALSE (VelkMorvastProcessor::sameScore (p.getScore(), startBench)) << row.name;
        row.close (rig);

        EXPECT_TRUE (rig.editor == nullptr || rig.e().randomDock == nullptr) << row.name;
        EXPECT_EQ (steps (p), before + 1) << row.name;
        EXPECT_EQ (lastLabel (p), "RANDOM AMOUNT  40%") << row.name;
        EXPECT_FALSE (p.getRandom().isAmountStepOpen()) << row.name;
        p.getUndoManager().undo();
        EXPECT_TRUE (sameValues (p.currentValues(), start)) << row.name;
        EXPECT_TRUE (VelkMorvastProcessor::sameScore (p.getScore(), startBench)) << row.name;
    }
}

// A MIDI request for a roll opens the dock with its stored state and rolls what it shows; the timer
// keeps the ORIGINAL key in step with the processor.
TEST (EditorRandom, MidiRequestAndTimer)
{
    clearSettings();
    {
        juce::StringPairArray values;
        values.set ("random", "80|CASE|0");
        velk::test::writeSettings (values);
    }
    EditorRig rig;
    auto& e = rig.e();
    rig.p().getRandom().request();
    e.timerCallback();
    EXPECT_FALSE (rig.p().getRandom().takeRequest());
    ASSERT_NE (e.randomDock, nullptr);
    EXPECT_EQ (lastLabel (rig.p()), "RANDOM  CASE  (WILD)");
    EXPECT_TRUE (e.randomDock->originalKey.isVisible());

    rig.p().getRandom().request();
    e.timerCallback();
    EXPECT_EQ (steps (rig.p()), 2) << "an open dock rolls again";

    rig.p().getRandom().swapSides (::velk::morvast::HistoryNames::name ("ORIGINAL"));
    e.timerCallback();
    EXPECT_EQ (e.randomDock->originalKey.getButtonText(), "BACK TO RANDOM");
    rig.p().loadFactoryPreset (2);
    e.timerCallback();
    EXPECT_FALSE (e.randomDock->originalKey.isVisible());
}

// Both docks drawn in the window: ticked chips lit in the text colour, unticked ones not; pictures go to
// the screenshot folder when one is named.
TEST (EditorRandom, BothDocksDrawn)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("VELK_SCREENSHOTS", {});
    for (bool reset : { false, true })
    {
        clearSettings();
        EditorRig rig;
        auto& e = rig.e();
        if (reset)
            e.toggle (VelkMorvastEditor::DockKind::reset);
        else
        {
            e.toggle (VelkMorvastEditor::DockKind::random);
            e.randomDock->roll();
        }
        auto& d = reset ? *e.resetDock : *e.randomDock;
        auto image = rig.render();
        const auto& P = velk::test::palette();
        const auto lit = d.chipKeys[1]->getBounds() + d.getPosition();     // BODY, ticked in both
        const auto unlit = d.chipKeys[4]->getBounds() + d.getPosition();   // PAD, ticked in neither
        const auto litColour = P.text.withAlpha ((juce::uint8) 0xD9);
        EXPECT_GT (velk::test::pixelsNear (image, lit, P.panel.overlaidWith (litColour), 40), lit.getWidth() * lit.getHeight() / 3)
            << reset;
        EXPECT_LT (velk::test::pixelsNear (image, unlit, P.panel.overlaidWith (litColour), 40), unlit.getWidth() * unlit.getHeight() / 3)
            << reset;
        if (folder.isNotEmpty())
        {
            juce::File dir (folder);
            dir.createDirectory();
            juce::FileOutputStream out (dir.getChildFile (reset ? "dock-reset.png" : "dock-random.png"));
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
    }
}

// Ctrl-Z while AMOUNT is held first ends the drag as its own named step, then undoes it: the sound and
// the score are back where the drag began and REDO has the drag. The rest of the drag finds the undone
// values kept as the user's and changes nothing, so the history still matches what is heard.
TEST (EditorRandom, UndoMidDragEndsTheDragAsItsStepFirst)
{
    clearSettings();
    EditorRig rig;
    auto& p = rig.p();
    const auto [start, startBench, before] = holdAmountAfterARoll (rig);
    auto& d = *rig.e().randomDock;
    ASSERT_FALSE (VelkMorvastProcessor::sameScore (p.getScore(), startBench));
    ASSERT_TRUE (rig.e().keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_TRUE (sameValues (p.currentValues(), start));
    EXPECT_TRUE (VelkMorvastProcessor::sameScore (p.getScore(), startBench));
    EXPECT_EQ (steps (p), before);
    EXPECT_EQ (::velk::morvast::HistoryNames::labelOf (p.getUndoManager().getRedoDescription()), "RANDOM AMOUNT  40%");

    d.amount.setValue (60.0, juce::sendNotificationSync);
    d.amount.onDragEnd();
    EXPECT_TRUE (sameValues (p.currentValues(), start));
    EXPECT_TRUE (VelkMorvastProcessor::sameScore (p.getScore(), startBench));
    EXPECT_EQ (steps (p), before);
    EXPECT_EQ (::velk::morvast::HistoryNames::labelOf (p.getUndoManager().getRedoDescription()), "RANDOM AMOUNT  40%");
    rig.e().redo();
    EXPECT_FALSE (VelkMorvastProcessor::sameScore (p.getScore(), startBench));
    EXPECT_EQ (lastLabel (p), "RANDOM AMOUNT  40%");
}

// The VAIVÉN chip is spelled as the header's key spells it, its tooltip too; its id, which the settings
// and the rolls know, stays as it was.
TEST (EditorRandom, TheVaivenChipIsSpelledAsInTheHeader)
{
    clearSettings();
    EditorRig rig;
    auto& e = rig.e();
    e.header.randomKey.onClick();
    ASSERT_NE (e.randomDock, nullptr);
    const juce::String vaiven (juce::CharPointer_UTF8 ("VAIV\xc3\x89N"));
    ASSERT_EQ (e.header.vaivenKey.getButtonText(), vaiven);
    auto& chip = *e.randomDock->chipKeys.back();
    EXPECT_EQ (chip.id, "VAIVEN");
    EXPECT_EQ (chip.getButtonText(), vaiven);
    EXPECT_TRUE (chip.getTooltip().startsWith (vaiven + ":")) << chip.getTooltip();
    e.header.randomKey.onClick();
}

// A roll with the VAIVÉN chip ticked names its step and its note as the window spells the part; the
// state the settings file keeps still holds the plain id.
TEST (EditorRandom, RollWordsSpellVaivenAsTheHeader)
{
    const juce::String vaiven (juce::CharPointer_UTF8 ("VAIV\xc3\x89N"));
    clearSettings();
    EditorRig rig;
    auto& e = rig.e();
    rig.p().getRandom().getGenerator().setSeed (5);

    e.toggle (VelkMorvastEditor::DockKind::random);
    auto& d = *e.randomDock;
    d.setState ("50|CASE VAIVEN|1");
    d.actionKey.onClick();
    EXPECT_EQ (lastLabel (rig.p()), "RANDOM  CASE " + vaiven + " EVERY PAD  (BOLD)");
    EXPECT_TRUE (d.note.startsWith ("RANDOM  CASE " + vaiven + "  (EVERY PAD)")) << d.note;
    e.toggle (VelkMorvastEditor::DockKind::random);
    EXPECT_EQ (stored ("random"), "50|CASE VAIVEN|1");
}

// The note after a roll or a reset, and the hint before one, is read whole in both skins: laid out in
// the skin's font it stays inside the place it is drawn in, which lies inside the dock and clear of
// every key. The longest: three parts of this pad with VAIVÉN, every part on EVERY PAD, and RESET's.
TEST (EditorRandom, TheWholeNoteIsOnScreen)
{
    struct Row
    {
        VelkMorvastEditor::DockKind kind;
        const char* state;   // amount | ticked | where; empty: the hint, nothing rolled
        const char* shot;
    };
    const Row rows[] = {
        { VelkMorvastEditor::DockKind::random, "", "random-hint" },
        { VelkMorvastEditor::DockKind::random, "60|STRIKER BODY VAIVEN|0", "random-note-three" },
        { VelkMorvastEditor::DockKind::random, "60|STRIKER BODY WIRE DAMPER PAD PARTS PATTERN CASE VAIVEN|1", "random-note-every" },
        { VelkMorvastEditor::DockKind::reset, "", "reset-hint" },
        { VelkMorvastEditor::DockKind::reset, "0|STRIKER BODY WIRE DAMPER PAD CASE PLAY PARTS PATTERN SHORES|1", "reset-note-every" },
    };
    for (auto skin : { Skin::bench, Skin::velk })
        for (const auto& row : rows)
        {
            const auto name = juce::String (row.shot) + (skin == Skin::bench ? "-bench" : "-velk");
            SCOPED_TRACE (name);
            clearSettings();
            EditorRig rig;
            auto& e = rig.e();
            e.applySkin (skin);
            e.toggle (row.kind);
            auto& d = row.kind == VelkMorvastEditor::DockKind::random ? *e.randomDock : *e.resetDock;
            if (juce::String (row.state).isNotEmpty())
            {
                d.setState (row.state);
                d.actionKey.onClick();
                ASSERT_TRUE (d.note.isNotEmpty());
                EXPECT_TRUE (d.note.toUpperCase().endsWith (row.kind == VelkMorvastEditor::DockKind::random ? "YOURS BACK" : "TAKES IT BACK)"))
                    << d.note;
            }

            const auto area = d.getNoteArea();
            EXPECT_TRUE (d.getLocalBounds().contains (area)) << area.toString();
            for (auto* key : d.getChildren())
                if (key->isVisible())
                {
                    EXPECT_FALSE (key->getBounds().intersects (area)) << key->getName() << " " << key->getBounds().toString();
                }

            const auto layout = d.noteLayout();
            ASSERT_GT (layout.getNumLines(), 0);
            EXPECT_LE (layout.getHeight(), (float) area.getHeight()) << layout.getNumLines() << " lines";
            int glyphs = 0;
            for (int i = 0; i < layout.getNumLines(); ++i)
            {
                const auto& line = layout.getLine (i);
                EXPECT_GE (line.getLineBoundsX().getStart(), 0.0f);
                EXPECT_LE (line.getLineBoundsX().getEnd(), (float) area.getWidth()) << "line " << i;
                for (auto* run : line.runs)
                    glyphs += run->glyphs.size();
            }
            const auto text = d.note.isNotEmpty() ? d.note : d.words.hint;
            EXPECT_GE (glyphs, text.removeCharacters (" ").length()) << "letters left out of " << text;

            velk::test::saveScreenshot (rig.render(), "note-" + name + ".png");
        }
}
