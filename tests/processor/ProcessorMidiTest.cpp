/*
 * Feeds hand-made MIDI blocks to the processor and checks what learned controllers and program
 * changes do to the sound, the parameters and the score. Work is split in two: the block takes the
 * messages in, and runMidi then carries out what waits outside the audio callback, so a test calls
 * them in that order before it looks at the score. Learning follows the same path: armLearn names
 * a target, and the next controller to arrive is tied to it.
 */
#include <gtest/gtest.h>

#include "processor/FactoryPresets.h"
#include "support/ProcessorFixture.h"

using namespace velk::morvast;
using velk::morvast::MidiMap;
using velk::test::makeProcessor;

namespace
{
using velk::test::cc;
using velk::test::midiBlock;

} // namespace

// The sound moves ahead of the parameter: the block that brings cc 0 still plays 0.75, the empty
// block after it plays 0, and publishMoves then brings the parameter to the same 0.
TEST (ProcessorMidi, ControllerActsFromTheNextBlock)
{
    auto p = makeProcessor();
    p->prepareToPlay (48000.0, 256);
    const int target = padIndex (0, level);
    ASSERT_TRUE (p->getMidiMap().armLearn (target));
    midiBlock (*p, { cc (20, 64) });   // completes the learn, moves nothing
    EXPECT_FLOAT_EQ (p->rawValue (target), 0.75f);
    inside (*p).runMidi();

    midiBlock (*p, { cc (20, 0) });
    EXPECT_FLOAT_EQ (inside (*p).values[(size_t) target], 0.75f) << "the block's snapshot was taken before the controller";
    midiBlock (*p, {});
    EXPECT_FLOAT_EQ (inside (*p).values[(size_t) target], 0.0f) << "the controller plays before the host hears of it";

    // The message thread then sets the parameter itself, and the sound stays where it is.
    p->getMidiMap().publishMoves();
    EXPECT_FLOAT_EQ (p->rawValue (target), 0.0f);
    midiBlock (*p, {});
    EXPECT_FLOAT_EQ (inside (*p).values[(size_t) target], 0.0f);
}

TEST (ProcessorMidi, ActionsAndProgramChanges)
{
    auto p = makeProcessor();
    p->prepareToPlay (48000.0, 256);
    juce::String lastStatus;
    p->setStatusListener ([&] (const juce::String& s) { lastStatus = s; });

    // Actions share one range of target numbers with the parameters, set apart by actionBase. The
    // learning controller arrives at 0, so the 127 sent later counts as a rise.
    auto learnAction = [&] (int action, int number) {
        ASSERT_TRUE (p->getMidiMap().armLearn (MidiMap::actionBase + action));
        midiBlock (*p, { cc (number, 0) });
        inside (*p).runMidi();
    };
    learnAction (MidiMap::previousPreset, 30);
    learnAction (MidiMap::nextPad, 31);
    learnAction (MidiMap::playStop, 32);

    // PREVIOUS PRESET from program 0 wraps to the last preset.
    midiBlock (*p, { cc (30, 127) });
    inside (*p).runMidi();
    // The 39 programs run from 0 to 38, so one step back from 0 lands on 38.
    EXPECT_EQ (p->getScore().currentProgram, 38);
    EXPECT_EQ (p->getScore().presetName, getFactoryPresets()[38].name);

    // NEXT PAD makes no undo step and wraps after pad 8.
    const int steps = p->getUndoManager().getUndoDescriptions().size();
    // Pads count from 0, so 7 is pad 8. The undo count was taken before this call, so selecting a
    // pad directly must add no step either.
    p->selectPad (7);
    midiBlock (*p, { cc (31, 127) });
    inside (*p).runMidi();
    EXPECT_EQ (p->getScore().selectedPad, 0);
    EXPECT_EQ (inside (*p).engineA.selectedPadNow(), 0);
    EXPECT_EQ (p->getUndoManager().getUndoDescriptions().size(), steps);

    // An action fires once per rising edge, not while the controller stays up.
    midiBlock (*p, { cc (32, 127), cc (32, 127), cc (32, 100) });
    inside (*p).runMidi();
    EXPECT_TRUE (p->isPlaying());

    midiBlock (*p, { juce::MidiMessage::programChange (1, 3) });
    inside (*p).runMidi();
    EXPECT_EQ (p->getScore().currentProgram, 3);
    EXPECT_TRUE (lastStatus.isNotEmpty());

    // With program changes off, they never reach the map.
    p->setProgramChangePicksPresets (false);
    midiBlock (*p, { juce::MidiMessage::programChange (1, 9) });
    inside (*p).runMidi();
    EXPECT_EQ (p->getScore().currentProgram, 3);
}

TEST (ProcessorMidi, MalformedEventsAreIgnored)
{
    auto p = makeProcessor();
    p->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // A controller missing its second data byte, a controller whose data bytes have the top bit
    // set, which MIDI keeps for status bytes, and a program change without its program number.
    const juce::uint8 torn[] = { 0xb0, 7 };
    const juce::uint8 highData[] = { 0xb0, 0x85, 0xff };
    const juce::uint8 lonely[] = { 0xc0 };
    midi.addEvent (torn, 2, 0);
    midi.addEvent (highData, 3, 1);
    midi.addEvent (lonely, 1, 3);
    p->processBlock (buffer, midi);
    inside (*p).runMidi();
    EXPECT_EQ (p->getScore().currentProgram, 0);
    EXPECT_FALSE (p->getUndoManager().canUndo());
}
