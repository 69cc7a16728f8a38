/*
 * Checks how edits to a processor's score, step pattern and parameters land in its undo history. A
 * typical test makes a fresh processor, edits it through the public calls, compares the score and
 * the label of the newest step, then undoes and looks for the old state. Starting states are often
 * written straight into inside (*p).score, which makes no undo step, so undo has only the edit
 * under test to take back. The later tests turn to parameter values: performance moves must leave
 * the history alone, while recorded changes must cover just the parameters that changed.
 */
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "processor/FactoryPresets.h"
#include "sound/FactoryParts.h"
#include "support/ProcessorFixture.h"
#include "processor/HistoryNames.h"

using namespace velk::morvast;
using velk::test::makeProcessor;
using Score = VelkMorvastProcessor::Score;

namespace
{
// Labels the step the next undo() would take back, so after an undo it speaks of the step before.
// The raw transaction description goes through HistoryNames::labelOf first, and the tests compare
// with the text that comes out.
juce::String lastLabel (VelkMorvastProcessor& p)
{
    return ::velk::morvast::HistoryNames::labelOf (p.getUndoManager().getUndoDescription());
}


// The name must be one the factory list holds, because the index found is used without a check.
NamedPart factory (const char* name)
{
    return getFactoryParts()[(size_t) findFactoryPart (name)];
}
} // namespace

TEST (Score, StepUndoRedoKeepsSelectedPad)
{
    auto p = makeProcessor();
    p->selectPad (3);
    const Score start = p->getScore();

    // Indices count from 0 and labels from 1: pad 2, body 1 reads "3 B".
    p->setPart (2, 1, factory ("WINE GLASS"));
    EXPECT_EQ (p->getScore().parts[2][1].name, "WINE GLASS");
    EXPECT_EQ (lastLabel (*p), "PART  WINE GLASS ON 3 B");

    p->selectPad (6);   // the user moves on
    ASSERT_TRUE (p->getUndoManager().undo());
    // This can hold although pad 6 is now selected and start has pad 3, because sameScore leaves
    // the selected pad out of its comparison.
    EXPECT_TRUE (VelkMorvastProcessor::sameScore (p->getScore(), start));
    EXPECT_EQ (p->getScore().parts[2][1].name, start.parts[2][1].name);
    // sameScore also passes over the sound data inside a part, so the bytes are compared to show
    // that undo brought back the sound and not just its name.
    EXPECT_EQ (0, std::memcmp (&p->getScore().parts[2][1].part, &start.parts[2][1].part, sizeof (Part)));
    EXPECT_EQ (p->getScore().selectedPad, 6);

    ASSERT_TRUE (p->getUndoManager().redo());
    EXPECT_EQ (p->getScore().parts[2][1].name, "WINE GLASS");
    EXPECT_EQ (p->getScore().selectedPad, 6);
}

TEST (Score, SetPartBodyFiveIsBodyBAndBadPadsDoNothing)
{
    auto p = makeProcessor();
    p->setPart (0, 5, factory ("WINE GLASS"));
    EXPECT_EQ (p->getScore().parts[0][1].name, "WINE GLASS");
    EXPECT_TRUE (lastLabel (*p).endsWith (" ON 1 B"));

    // A refused edit must not even leave an empty step behind, so the number of steps is compared
    // and not just the score.
    const int before = p->getUndoManager().getUndoDescriptions().size();
    p->setPart (8, 0, factory ("WINE GLASS"));
    p->setPart (-1, 0, factory ("WINE GLASS"));
    EXPECT_EQ (p->getUndoManager().getUndoDescriptions().size(), before);
}

TEST (Score, FactoryPresetIsOneStepAndKeepsTempoVaivenAndPad)
{
    auto p = makeProcessor();
    p->selectPad (4);
    // Written past the history on purpose: the preset load below clears this name, and only
    // undoing that load can bring it back.
    inside (*p).score.kitName = "MY KIT";
    p->parameter (tempo).setValueNotifyingHost (p->parameter (tempo).convertTo0to1 (133.0f));
    p->parameter (vaivenRoute).setValueNotifyingHost (p->parameter (vaivenRoute).convertTo0to1 (3.0f));

    const auto& presets = getFactoryPresets();
    p->loadFactoryPreset (5);
    EXPECT_EQ (p->getScore().presetName, presets[5].name);
    EXPECT_EQ (p->getScore().currentProgram, 5);
    EXPECT_EQ (p->getScore().selectedPad, 4);
    EXPECT_EQ (p->getScore().kitName, "");
    EXPECT_NEAR (p->rawValue (tempo), 133.0f, 1e-3);
    EXPECT_NEAR (p->rawValue (vaivenRoute), 3.0f, 1e-3);
    EXPECT_TRUE (p->getScore().pattern == presets[5].pattern);
    EXPECT_EQ (lastLabel (*p), "PRESET  " + presets[5].name);
    // Only parameters before tempo in the index order are expected to take the preset's values.
    // The tolerance grows with the value, since large floats are coarser: 1e-4 up to a magnitude
    // of 1, but 0.1 for a value of 1000.
    for (int i = 0; i < tempo; ++i)
        EXPECT_NEAR (p->rawValue (i), presets[5].values[(size_t) i],
                     1e-4 * std::max (1.0f, std::abs (presets[5].values[(size_t) i]))) << getParamSpec (i).id;

    // Loading it again changes no value but still makes one step named after it.
    const int steps = p->getUndoManager().getUndoDescriptions().size();
    p->loadFactoryPreset (5);
    EXPECT_EQ (p->getUndoManager().getUndoDescriptions().size(), steps + 1);

    // Undo gives back the values and the score together.
    p->getUndoManager().undo();
    // The first undo took back the repeated load, which left the same preset in place. This one
    // takes back the first load and so reaches the state before any preset.
    p->getUndoManager().undo();
    EXPECT_EQ (p->getScore().presetName, "INIT");
    EXPECT_EQ (p->getScore().kitName, "MY KIT");
    EXPECT_NEAR (p->rawValue (padIndex (0, level)), 0.75f, 1e-5);

    // An index outside the preset list, above or below, must leave the score as the undos left it.
    p->loadFactoryPreset (39);
    p->loadFactoryPreset (-1);
    EXPECT_EQ (p->getScore().presetName, "INIT");
}

TEST (Score, SetValuesWithinToleranceMakesNoStep)
{
    auto p = makeProcessor();
    std::array<float, numParams> same {};
    // Float parameters are nudged by half a millionth, which must count as no change; the other
    // kinds are passed exactly. From a value of 16 upwards the nudge is less than half a float
    // step and rounds away, so it is the small values that test the tolerance.
    for (int i = 0; i < numParams; ++i)
        same[(size_t) i] = p->rawValue (i) + (getParamSpec (i).kind == ParamSpec::Float ? 0.0000005f : 0.0f);
    p->setValues (same, ::velk::morvast::HistoryNames::name ("SAME"));
    EXPECT_FALSE (p->getUndoManager().canUndo());

    // One value now differs by far more than the tolerance, which is enough for a step although
    // the rest still carry only their nudge.
    same[padIndex (1, level)] = 0.25f;
    p->setValues (same, ::velk::morvast::HistoryNames::name ("CHANGED"));
    EXPECT_TRUE (p->getUndoManager().canUndo());
    EXPECT_NEAR (p->rawValue (padIndex (1, level)), 0.25f, 1e-6);
}

TEST (Score, SameScore)
{
    // Pins down what counts as the same score: preset name, kit name, selected pad and the data
    // inside a part are ignored, while a part's kind and the pattern, down to one row's length,
    // are compared. Tests that rely on sameScore must check the ignored fields themselves.
    Score a, b;
    EXPECT_TRUE (VelkMorvastProcessor::sameScore (a, b));
    b.presetName = "OTHER";
    b.selectedPad = 5;
    b.kitName = "K";
    b.parts[3][0].part.fundamental = 999.0f;   // same names, other data
    EXPECT_TRUE (VelkMorvastProcessor::sameScore (a, b));
    b.parts[3][0].kind = "MINE";
    EXPECT_FALSE (VelkMorvastProcessor::sameScore (a, b));
    Score c;
    c.pattern.rowLength[7] = 15;
    EXPECT_FALSE (VelkMorvastProcessor::sameScore (a, c));
}

TEST (Score, SelectedPadReachesEnginesClamped)
{
    auto p = makeProcessor();
    // Puts in a pad number selectPad is not asked for here, then has scoreChanged() pass it on.
    // The engines must hold it within 0 to 7, so 12 becomes 7 and -3 becomes 0.
    inside (*p).score.selectedPad = 12;
    inside (*p).scoreChanged();
    EXPECT_EQ (inside (*p).engineA.selectedPadNow(), 7);
    EXPECT_EQ (inside (*p).engineB.selectedPadNow(), 7);
    inside (*p).score.selectedPad = -3;
    inside (*p).scoreChanged();
    EXPECT_EQ (inside (*p).engineA.selectedPadNow(), 0);
}

TEST (PatternEditing, OperationsLabelsAndEffects)
{
    using Lane = VelkMorvastProcessor::StepLane;
    // One edit, the label it must leave on the undo step, and a condition the pattern must meet
    // afterwards.
    struct Case
    {
        std::function<void (VelkMorvastProcessor&)> op;
        const char* label;
        std::function<bool (const Pattern&)> holds;
    };
    // Labels quote the value asked for, while the pattern holds the limited one: a position of 1.4
    // reads 140% but is stored as 1.0, and a row length of 40 is stored as 16. Pitch is stored in
    // whole semitones within 12, so 2.5 becomes 3 and 13.2 becomes 12. A negative position is
    // stored as -1, which means free, and an unknown lane number falls back to velocity.
    const Case cases[] = {
        { [] (auto& p) { p.setStep (2, 4, 0.8f); }, "PATTERN  3 STEP 5 ON", [] (auto& t) { return t.velocity[2][4] == 0.8f; } },
        { [] (auto& p) { p.setStep (0, 0, 1.7f); }, "PATTERN  1 STEP 1 ON", [] (auto& t) { return t.velocity[0][0] == 1.0f; } },
        { [] (auto& p) { p.setStep (0, 0, -0.2f); }, "PATTERN  1 STEP 1 OFF", [] (auto& t) { return t.velocity[0][0] == 0.0f; } },
        { [] (auto& p) { p.setStepLane (2, 4, 0.72f, Lane::velocity); }, "PATTERN  3 STEP 5 AT 72%", [] (auto& t) { return t.velocity[2][4] == 0.72f; } },
        { [] (auto& p) { p.setStepLane (2, 4, 0.5f, Lane::chance); }, "PATTERN  3 STEP 5 CHANCE 50%", [] (auto& t) { return t.chance[2][4] == 0.5f; } },
        { [] (auto& p) { p.setStepLane (0, 15, -3.0f, Lane::pitch); }, "PATTERN  1 STEP 16 PITCH -3 ST", [] (auto& t) { return t.pitch[0][15] == -3.0f; } },
        { [] (auto& p) { p.setStepLane (0, 1, 2.5f, Lane::pitch); }, "PATTERN  1 STEP 2 PITCH 2 ST", [] (auto& t) { return t.pitch[0][1] == 3.0f; } },
        { [] (auto& p) { p.setStepLane (0, 1, -2.5f, Lane::pitch); }, "PATTERN  1 STEP 2 PITCH -2 ST", [] (auto& t) { return t.pitch[0][1] == -3.0f; } },
        { [] (auto& p) { p.setStepLane (0, 1, 13.2f, Lane::pitch); }, "PATTERN  1 STEP 2 PITCH 13 ST", [] (auto& t) { return t.pitch[0][1] == 12.0f; } },
        { [] (auto& p) { p.setStepLane (0, 1, 0.3f, (Lane) 9); }, "PATTERN  1 STEP 2 AT 30%", [] (auto& t) { return t.velocity[0][1] == 0.3f; } },
        { [] (auto& p) { p.setStepPosition (7, 0, -1.0f); }, "PATTERN  8 STEP 1 POSITION FREE", [] (auto& t) { return t.position[7][0] == -1.0f; } },
        { [] (auto& p) { p.setStepPosition (7, 0, -0.01f); }, "PATTERN  8 STEP 1 POSITION FREE", [] (auto& t) { return t.position[7][0] == -1.0f; } },
        { [] (auto& p) { p.setStepPosition (7, 0, 1.4f); }, "PATTERN  8 STEP 1 POSITION 140%", [] (auto& t) { return t.position[7][0] == 1.0f; } },
        { [] (auto& p) { p.setRowLength (1, 12); }, "PATTERN  2 LENGTH 12", [] (auto& t) { return t.rowLength[1] == 12; } },
        { [] (auto& p) { p.setRowLength (1, 0); }, "PATTERN  2 LENGTH 0", [] (auto& t) { return t.rowLength[1] == 1; } },
        { [] (auto& p) { p.setRowLength (1, 40); }, "PATTERN  2 LENGTH 40", [] (auto& t) { return t.rowLength[1] == 16; } },
        { [] (auto& p) { p.fillEuclid (3, 5, 0); }, "PATTERN  4 EUCLID 5", [] (auto& t) {
              // Hit i sits at i * 16 / 5 rounded up: 0, 3.2, 6.4, 9.6 and 12.8 give 0, 4, 7, 10
              // and 13.
              const int on[] = { 0, 4, 7, 10, 13 };
              int count = 0;
              // Counts the sounding steps over the whole row, since the loop below looks only at
              // the expected ones and would miss an extra hit.
              for (int s = 0; s < 16; ++s) count += t.velocity[3][s] > 0.0f;
              // The first hit is accented at 0.95, the others get 0.75.
              for (int s : on) if (t.velocity[3][s] != (s == 0 ? 0.95f : 0.75f)) return false;
              return count == 5; } },
        { [] (auto& p) { p.clearRow (2); }, "PATTERN  3 CLEARED", [] (auto& t) { return t.velocity[2][0] == 0.0f && t.rowLength[2] == 12; } },
        { [] (auto& p) { p.clearPattern (VelkMorvastProcessor::Clear::all); }, "PATTERN  CLEARED", [] (auto& t) { return t.velocity[5][5] == 0.0f && t.rowLength[2] == 12 && t.chance[1][1] == 1.0f; } },
        { [] (auto& p) { p.clearPattern (VelkMorvastProcessor::Clear::chance); }, "PATTERN  CHANCE ALWAYS", [] (auto& t) { return t.chance[1][1] == 1.0f && t.velocity[5][5] == 0.5f; } },
        { [] (auto& p) { p.clearPattern (VelkMorvastProcessor::Clear::pitch); }, "PATTERN  PITCH 0", [] (auto& t) { return t.pitch[1][1] == 0.0f && t.chance[1][1] == 0.25f; } },
    };

    for (const auto& c : cases)
    {
        auto p = makeProcessor();
        // These seeds differ from the values the clearing operations write, so each clear has
        // something to remove and something it must leave: clearing row 2 empties its velocities
        // but keeps its length of 12, and clearing pitch keeps the chance of 0.25.
        inside (*p).score.pattern.velocity[2][0] = 0.9f;
        inside (*p).score.pattern.rowLength[2] = 12;
        inside (*p).score.pattern.velocity[5][5] = 0.5f;
        inside (*p).score.pattern.chance[1][1] = 0.25f;
        inside (*p).score.pattern.pitch[1][1] = 5.0f;
        const Pattern before = p->getScore().pattern;

        c.op (*p);
        EXPECT_EQ (lastLabel (*p), c.label);
        EXPECT_TRUE (c.holds (p->getScore().pattern)) << c.label;
        EXPECT_EQ (p->getUndoManager().getUndoDescriptions().size(), 1) << c.label;
        // A single undo must bring back the seeded pattern, not a default one.
        p->getUndoManager().undo();
        EXPECT_TRUE (p->getScore().pattern == before) << c.label;
    }
}

TEST (PatternEditing, EuclidCases)
{
    struct Case { int length, hits, rotation; std::vector<int> on; };
    // The columns are length, hits, rotation and the expected steps in hit order. Rotation moves
    // hits later and wraps within the row: 0, 3, 6 turned by 2 in a row of 8 gives 2, 5, 0. Hits
    // below zero give an empty row, and more hits than steps fill it. The extreme integers check
    // that nothing overflows; the lowest int is a multiple of 8, so it leaves 0, 3, 6 unturned.
    const Case cases[] = {
        { 8, 3, 0, { 0, 3, 6 } }, { 16, 5, 0, { 0, 4, 7, 10, 13 } }, { 12, 5, 0, { 0, 3, 5, 8, 10 } },
        { 16, 4, 0, { 0, 4, 8, 12 } }, { 8, 3, 2, { 2, 5, 0 } }, { 8, 0, 0, {} }, { 8, -4, 0, {} },
        { 4, 9, 0, { 0, 1, 2, 3 } }, { 1, 1, 0, { 0 } }, { 16, 2147483647, 0, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 } },
        { 8, 3, -2147483647 - 1, { 0, 3, 6 } },
    };
    for (const auto& c : cases)
    {
        auto p = makeProcessor();
        inside (*p).score.pattern.rowLength[0] = c.length;
        for (int s = 0; s < 16; ++s)
        {
            // Every step sounds before the fill, so the fill must silence the rests itself,
            // including the steps beyond a short row's length. The pitch of 2 must survive it.
            inside (*p).score.pattern.velocity[0][s] = 0.5f;
            inside (*p).score.pattern.pitch[0][s] = 2.0f;
        }
        p->fillEuclid (0, c.hits, c.rotation);
        std::vector<int> on;
        for (int s = 0; s < 16; ++s)
            if (p->getScore().pattern.velocity[0][s] > 0.0f)
                on.push_back (s);
        auto expected = c.on;
        // The scan above collects steps in ascending order, while the table keeps hit order, so
        // only this copy is sorted.
        std::sort (expected.begin(), expected.end());
        EXPECT_EQ (on, expected) << c.length << " " << c.hits << " " << c.rotation;
        if (! c.on.empty())
        {
            // The accent follows the first hit through the rotation: in the case turned by 2 it
            // lies on step 2, not on step 0. An empty list has no front() and is skipped.
            EXPECT_EQ (p->getScore().pattern.velocity[0][c.on.front()], 0.95f);
        }
        EXPECT_EQ (p->getScore().pattern.rowLength[0], c.length);
        EXPECT_EQ (p->getScore().pattern.pitch[0][15], 2.0f);
    }
}

TEST (PatternEditing, OutOfRangeAndNonFiniteMakeNoStep)
{
    auto p = makeProcessor();
    velk::test::loadDefaultScore (*p);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    p->setStep (8, 0, 1.0f);
    p->setStep (0, 16, 1.0f);
    p->setStep (-1, 0, 1.0f);
    // Less-than and greater-than tests against NaN are false, so limiting to a range would let it
    // through; it has to be refused outright.
    p->setStep (0, 0, nan);
    // Infinity is refused too, unlike a finite pitch out of range, which is limited to 12
    // semitones and recorded.
    p->setStepLane (0, 0, std::numeric_limits<float>::infinity(), VelkMorvastProcessor::StepLane::pitch);
    p->setStepPosition (0, 0, nan);
    p->setStepPosition (0, 0, std::numeric_limits<float>::infinity());
    // Negative infinity must not pass for a free position, though finite negative values do.
    p->setStepPosition (0, 0, -std::numeric_limits<float>::infinity());
    p->setRowLength (8, 4);
    p->fillEuclid (-1, 4, 0);
    p->clearRow (8);
    EXPECT_FALSE (p->getUndoManager().canUndo());
    EXPECT_TRUE (p->getScore().pattern == Pattern());
}

TEST (PatternEditing, DragMakesOneStepOnlyWhenChanged)
{
    auto p = makeProcessor();
    p->beginStepDrag();
    // Drag writes change the pattern at once, so they can be heard and seen, but the step is made
    // only by endStepDrag.
    p->dragStep (0, 0, 0.9f, VelkMorvastProcessor::StepLane::velocity);
    p->dragStep (0, 1, 0.9f, VelkMorvastProcessor::StepLane::velocity);
    EXPECT_EQ (p->getScore().pattern.velocity[0][1], 0.9f);
    EXPECT_FALSE (p->getUndoManager().canUndo()) << "no step while the drag lasts";

    // A preset lands mid-drag: undoing the drag must not undo the preset's parts.
    p->setPart (4, 0, factory ("WINE GLASS"));
    p->endStepDrag ("KIT  DRAG");
    EXPECT_EQ (lastLabel (*p), "KIT  DRAG");
    p->getUndoManager().undo();
    EXPECT_EQ (p->getScore().pattern.velocity[0][1], 0.0f);
    EXPECT_EQ (p->getScore().parts[4][0].name, "WINE GLASS");

    // A drag that changes nothing makes no step.
    const int steps = p->getUndoManager().getUndoDescriptions().size();
    p->beginStepDrag();
    // Step 5 is already at 0, so this write leaves the pattern as it was when the drag began.
    p->dragStep (0, 5, 0.0f, VelkMorvastProcessor::StepLane::velocity);
    p->endStepDrag ("KIT  DRAG");
    EXPECT_EQ (p->getUndoManager().getUndoDescriptions().size(), steps);

    // Without a drag open, drag writes do nothing.
    p->dragStep (0, 5, 1.0f, VelkMorvastProcessor::StepLane::velocity);
    EXPECT_EQ (p->getScore().pattern.velocity[0][5], 0.0f);
}

// Moves that play the instrument (a learned controller, host automation, the WXYZ pad) never enter
// the history, even while the user's step or an unnamed press transaction is open: they are neither
// undone with the user's step nor brought back by its redo.
TEST (Score, PerformanceMovesStayOutOfTheHistory)
{
    // Runs one block of 256 samples with a single controller event on channel 1 at its first
    // sample, as if a knob had been turned.
    auto block = [] (VelkMorvastProcessor& p, int controller, int value)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, value), 0);
        p.processBlock (buffer, midi);
    };

    struct Case
    {
        const char* source;
        // prepare runs before the starting values are read and move after the user's step, so only
        // what move changes counts as the performance.
        std::function<void (VelkMorvastProcessor&)> prepare, move;
    };
    // In the MIDI case, prepare arms learning for pad 0's level and sends controller 20, which
    // ties the two together; the move then sends the same controller with another value. The
    // ASSERT_TRUE there leaves only the lambda, not the test.
    const Case cases[] = {
        { "MIDI controller",
          [&] (VelkMorvastProcessor& p) { ASSERT_TRUE (p.getMidiMap().armLearn (padIndex (0, level))); block (p, 20, 64); inside (p).runMidi(); },
          [&] (VelkMorvastProcessor& p) { block (p, 20, 5); p.getMidiMap().publishMoves(); } },   // the message thread's turn
        { "host automation", [] (VelkMorvastProcessor&) {},
          [] (VelkMorvastProcessor& p)
          {
              // As a plug-in wrapper delivers automation: set, then tell the listeners.
              auto* q = &p.parameter (padIndex (0, level));
              q->setValue (0.1f);
              q->sendValueChangedMessageToListeners (0.1f);
          } },
        { "WXYZ pad", [] (VelkMorvastProcessor& p) { p.getPadEngine().timerCallback(); },
          [] (VelkMorvastProcessor& p)
          {
              p.getPadEngine().axisParams[0]->setValueNotifyingHost (0.95f);
              p.getPadEngine().axisParams[1]->setValueNotifyingHost (0.05f);
              p.getPadEngine().timerCallback();
          } },
        { "WXYZ drive",
          [] (VelkMorvastProcessor& p)
          {
              p.getPadEngine().timerCallback();
              p.getPadEngine().setDrive (true);   // the user's own switch, before the step
          },
          [] (VelkMorvastProcessor& p)
          {
              p.getPadEngine().playing.store (true);
              p.getPadEngine().position.store (0.5);   // an eighth of a turn at 1 BAR: both axes move
              p.getPadEngine().timerCallback();
              p.getPadEngine().timerCallback();
          } },
    };

    for (const auto& c : cases)
    {
        // With no press open, the transaction of setPart is still current, and a stray change
        // would join the user's step. With one open, a stray change would instead become a step of
        // its own.
        for (const bool pressOpen : { false, true })
        {
            SCOPED_TRACE (juce::String (c.source) + (pressOpen ? ", press open" : ""));
            auto p = makeProcessor();
            p->prepareToPlay (48000.0, 256);
            c.prepare (*p);
            const auto start = p->currentValues();

            p->setPart (1, 0, factory ("WINE GLASS"));
            const int steps = p->getUndoManager().getUndoDescriptions().size();
            const int actions = p->getUndoManager().getNumActionsInCurrentTransaction();
            if (pressOpen)
                p->getUndoManager().beginNewTransaction();   // what a press in the editor does

            c.move (*p);
            const auto moved = p->currentValues();
            // Without this check a move that did nothing would pass everything below.
            ASSERT_NE (moved, start) << "the move must change a parameter";

            // Let the tree flush on its own timer, as it does in the running instrument.
            p->getValueTreeState().copyState();
            // Changed parameter values reach the state tree during the copy above and on timers
            // that need the message loop to run. A tree tied to an undo manager would record them
            // at that point, so the history is checked only afterwards.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (80);

            EXPECT_EQ (p->getUndoManager().getUndoDescriptions().size(), steps);
            // beginNewTransaction() only makes the next action start a new transaction, so with a
            // press open the count is 0 until something is recorded.
            if (pressOpen)
                EXPECT_EQ (p->getUndoManager().getNumActionsInCurrentTransaction(), 0);
            else
                EXPECT_EQ (p->getUndoManager().getNumActionsInCurrentTransaction(), actions);

            ASSERT_TRUE (p->getUndoManager().undo());
            EXPECT_EQ (p->getScore().parts[1][0].name, "CARDBOARD BOX");
            // Undoing the user's part must leave the parameters where the performance put them,
            // not where they stood when the step was made.
            EXPECT_EQ (p->currentValues(), moved);
            ASSERT_TRUE (p->getUndoManager().redo());
            EXPECT_EQ (p->getScore().parts[1][0].name, "WINE GLASS");
            EXPECT_EQ (p->currentValues(), moved);
        }
    }
}

// The user's own value changes are recorded exactly: undo gives back every value, a later controller
// move on another parameter is left alone, and the blends of one AMOUNT drag fold into one record.
TEST (Score, ValuesStepsRecordOnlyWhatTheyChanged)
{
    auto p = makeProcessor();
    const auto start = p->currentValues();

    auto next = start;
    next[padIndex (2, level)] = 0.3f;
    next[tune] = start[tune] + 2.0f;
    p->setValues (next, ::velk::morvast::HistoryNames::name ("TWO KNOBS"));
    // Both parameters belong to one action, so one undo returns them together.
    EXPECT_EQ (p->getUndoManager().getNumActionsInCurrentTransaction(), 1);

    // A controller-like move of another parameter after the step.
    auto* other = &p->parameter (padIndex (5, level));
    other->setValueNotifyingHost (0.2f);
    // Read back rather than assumed to be 0.2, so that the exact comparison after the undo is with
    // the value really held.
    const float otherMoved = p->currentValues()[padIndex (5, level)];

    ASSERT_TRUE (p->getUndoManager().undo());
    auto now = p->currentValues();
    // Undo is compared exactly because start was read from the processor. Redo below gets a small
    // tolerance, because 0.3 and the raised tune are requested values that may be rounded on the
    // way in.
    EXPECT_EQ (now[padIndex (2, level)], start[padIndex (2, level)]);
    EXPECT_EQ (now[tune], start[tune]);
    EXPECT_EQ (now[padIndex (5, level)], otherMoved);

    ASSERT_TRUE (p->getUndoManager().redo());
    now = p->currentValues();
    EXPECT_NEAR (now[padIndex (2, level)], 0.3f, 1e-6);
    EXPECT_NEAR (now[tune], next[tune], 1e-5);

    // Successive records in one transaction fold into one action: first "before", last "after".
    p->getUndoManager().beginNewTransaction (::velk::morvast::HistoryNames::name ("DRAG"));
    const auto dragStart = p->currentValues();
    // The records run from the start to 0.1, from 0.1 to 0.6 and from 0.6 to 0.9. Folded, they run
    // from the start to 0.9; if the last "before" were kept instead, undo would stop at 0.6.
    for (float v : { 0.1f, 0.6f, 0.9f })
    {
        const auto before = p->currentValues();
        p->parameter (padIndex (3, level)).setValueNotifyingHost (v);
        p->addValuesStep (before);
    }
    EXPECT_EQ (p->getUndoManager().getNumActionsInCurrentTransaction(), 1);
    ASSERT_TRUE (p->getUndoManager().undo());
    EXPECT_EQ (p->currentValues()[padIndex (3, level)], dragStart[padIndex (3, level)]);

    // A "before" that is no number records nothing for that parameter.
    auto broken = p->currentValues();
    broken[padIndex (4, level)] = std::numeric_limits<float>::quiet_NaN();
    // The level really moves here, so an empty record can only come from the NaN and not from a
    // lack of change.
    p->parameter (padIndex (4, level)).setValueNotifyingHost (0.4f);
    p->getUndoManager().beginNewTransaction (::velk::morvast::HistoryNames::name ("BROKEN"));
    p->addValuesStep (broken);
    EXPECT_EQ (p->getUndoManager().getNumActionsInCurrentTransaction(), 0);
}
