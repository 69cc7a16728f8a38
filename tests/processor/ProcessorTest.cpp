/*
 * Tests the processor both as a host meets it, through programs, buses, state and play head, and
 * from within, where inside() reaches its engines, snapshot and filter. Tests build their own
 * processors, and those that render call prepareToPlay first. The wrapper type given to
 * makeProcessor matters: a hosted instance follows the play head, a standalone one runs its own
 * clock. Strikes and transport reach the engines when a block is rendered, so checks on them come
 * before or after a render on purpose. The last two tests involve other threads and timers, and
 * wait with pumpUntil for the outcome.
 */
#include <chrono>
#include <thread>
#include <gtest/gtest.h>

#include "processor/FactoryPresets.h"
#include "sound/FactoryParts.h"
#include "support/MessagePump.h"
#include "support/ProcessorFixture.h"

using namespace velk::morvast;
using velk::test::makeProcessor;
using velk::test::peak;
using velk::test::render;
using velk::test::stateOf;

TEST (Processor, IdentityAndPrograms)
{
    auto p = makeProcessor();
    EXPECT_EQ (p->getName(), "VELK MORVAST");
    EXPECT_EQ (p->getNumPrograms(), 39);
    EXPECT_EQ (p->getProgramName (0), getFactoryPresets()[0].name);
    // Valid programs are 0 to 38; the numbers just outside either end give an empty name.
    EXPECT_EQ (p->getProgramName (-1), "");
    EXPECT_EQ (p->getProgramName (39), "");
    EXPECT_TRUE (p->acceptsMidi());
    EXPECT_FALSE (p->producesMidi());
    EXPECT_FALSE (p->hasEditor());   // the plug-in class gives it its window
    EXPECT_EQ (p->getTailLengthSeconds(), 6.0);
    EXPECT_EQ (p->getTotalNumInputChannels(), 0);
    EXPECT_EQ (p->getTotalNumOutputChannels(), 2);
}

// One output bus of one or two channels is accepted; six channels, or no output bus at all, are
// refused. The layouts carry no input bus, since the instrument has no inputs.
TEST (Processor, BusLayouts)
{
    auto p = makeProcessor();
    auto layoutWith = [] (juce::AudioChannelSet set) {
        juce::AudioProcessor::BusesLayout l;
        l.outputBuses.add (set);
        return l;
    };
    EXPECT_TRUE (p->isBusesLayoutSupported (layoutWith (juce::AudioChannelSet::mono())));
    EXPECT_TRUE (p->isBusesLayoutSupported (layoutWith (juce::AudioChannelSet::stereo())));
    EXPECT_FALSE (p->isBusesLayoutSupported (layoutWith (juce::AudioChannelSet::create5point1())));
    EXPECT_FALSE (p->isBusesLayoutSupported (juce::AudioProcessor::BusesLayout()));
}

// A fresh score is factory program 0, INIT: its parts, its pattern, its values (TEMPO and what follows it,
// which no program sets, at their defaults).
TEST (Processor, FreshScoreAndParameters)
{
    auto p = makeProcessor();
    const auto& init = getFactoryPresets().front();
    EXPECT_EQ (p->getScore().presetName, "INIT");
    EXPECT_EQ (p->getScore().currentProgram, 0);
    EXPECT_EQ (p->getScore().selectedPad, 0);
    EXPECT_TRUE (p->getScore().pattern == init.pattern);
    // Guards the check above: if INIT's pattern were empty, a score that had loaded nothing would
    // match it too.
    EXPECT_FALSE (init.pattern == Pattern());
    for (int pad = 0; pad < numPads; ++pad)
        for (int body = 0; body < 2; ++body)
        {
            // Part names lie flat, two to a pad: pad 3, body 1 is at 3 * 2 + 1 = 7.
            const auto& part = getFactoryParts()[(size_t) findFactoryPart (init.partNames[(size_t) (pad * 2 + body)])];
            EXPECT_EQ (p->getScore().parts[pad][body].name, part.name);
            EXPECT_EQ (p->getScore().parts[pad][body].kind, part.kind);
        }
    for (int i = 0; i < numParams; ++i)
    {
        // A null entry ends the test here, before the lines below use the parameter.
        ASSERT_NE (inside (*p).params[(size_t) i], nullptr);
        EXPECT_EQ (p->parameter (i).getParameterID(), getParamSpec (i).id);
        const float expected = i < tempo ? init.values[(size_t) i] : getParamSpec (i).defaultValue;
        EXPECT_FLOAT_EQ (p->rawValue (i), expected) << getParamSpec (i).id;
        // The snapshot must already agree with the parameter, although this test renders no block.
        EXPECT_FLOAT_EQ (inside (*p).values[(size_t) i], expected);
    }
}

TEST (Processor, PadTargetsAreTheEligibleFloats)
{
    auto p = makeProcessor();
    // The loop below shows that what is listed is eligible, but not that the list is whole; the
    // fixed count catches an entry that goes missing or is added, and has to change along with the
    // list.
    ASSERT_EQ (p->getPadTargetIndices().size(), 207u);
    for (int index : p->getPadTargetIndices())
    {
        EXPECT_EQ (getParamSpec (index).kind, ParamSpec::Float) << index;
        EXPECT_LT (index, (int) tempo);
    }
    ASSERT_NE (inside (*p).padEngine, nullptr);
    // These compare addresses: the pad engine must hold the value tree's own parameter objects, or
    // host automation of an axis would pass it by.
    EXPECT_EQ (p->getPadEngine().axisParams[0], p->getValueTreeState().getParameter ("padX"));
    EXPECT_EQ (p->getPadEngine().axisParams[3], p->getValueTreeState().getParameter ("padW"));
}

TEST (Processor, PrepareSizesScratch)
{
    auto p = makeProcessor();
    // A host may announce a block size of 0; the scratch buffer still gets one sample.
    p->prepareToPlay (48000.0, 0);
    EXPECT_EQ (inside (*p).scratch.getNumChannels(), 2);
    EXPECT_EQ (inside (*p).scratch.getNumSamples(), 1);

    juce::AudioProcessor::BusesLayout mono;
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (p->setBusesLayout (mono));
    p->prepareToPlay (44100.0, 256);
    // The scratch buffer stays stereo when the output bus is mono; the render below then has to
    // give one channel that still sounds.
    EXPECT_EQ (inside (*p).scratch.getNumChannels(), 2);
    EXPECT_EQ (inside (*p).scratch.getNumSamples(), 256);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 36, 1.0f), 0);
    auto out = render (*p, 20, 256, midi);
    EXPECT_EQ (out.getNumChannels(), 1);
    EXPECT_GT (peak (out), 0.01f);
}

TEST (Processor, MidiFilter)
{
    auto p = makeProcessor();
    const auto note5 = juce::MidiMessage::noteOn (5, 60, 0.5f);
    const auto note6 = juce::MidiMessage::noteOn (6, 60, 0.5f);
    const auto program3 = juce::MidiMessage::programChange (3, 7);
    const auto program4 = juce::MidiMessage::programChange (4, 7);
    const auto clock = juce::MidiMessage::midiClock();
    const auto sysex = juce::MidiMessage::createSysExMessage ("\x01\x02", 2);

    // Messages are placed at samples 0 to 5 in the order listed, so the positions left after
    // filtering name the messages kept: 0 and 1 are the notes, 2 and 3 the program changes, 4 the
    // clock, 5 the sysex. The filter changes the buffer in place, so each call builds a new one.
    auto filtered = [&] (int channel, bool programs) {
        p->setMidiChannel (channel);
        p->setProgramChangePicksPresets (programs);
        juce::MidiBuffer midi;
        int pos = 0;
        for (auto* m : { &note5, &note6, &program3, &program4, &clock, &sysex })
            midi.addEvent (*m, pos++);
        inside (*p).filterMidi (midi);
        juce::StringArray kept;
        for (const auto e : midi)
            kept.add (juce::String (e.samplePosition));
        return kept.joinIntoString (",");
    };

    // Channel 0 lets all channels through. Clock and sysex carry no channel, so 4 and 5 stay in
    // every case. With channel 3 and program changes off, program3 is on the right channel and is
    // dropped all the same; switched on, it returns as 2.
    EXPECT_EQ (filtered (0, true), "0,1,2,3,4,5");
    EXPECT_EQ (filtered (5, true), "0,4,5");
    EXPECT_EQ (filtered (0, false), "0,1,4,5");
    EXPECT_EQ (filtered (3, false), "4,5");
    EXPECT_EQ (filtered (3, true), "2,4,5");
}

// A fresh instance holds exactly the factory program it names, as if program 0 had been picked, with
// nothing to undo; a host's saved state restores over it as over any other sound.
TEST (Processor, AFreshInstanceIsFactoryProgramZeroWithAnEmptyHistory)
{
    for (const auto wrapper : { juce::AudioProcessor::wrapperType_Standalone, juce::AudioProcessor::wrapperType_VST3,
                                juce::AudioProcessor::wrapperType_LV2 })
    {
        auto fresh = makeProcessor (wrapper);
        auto picked = makeProcessor (wrapper);
        // Going by way of program 5 means that 0 has to replace another program's sound, so
        // anything it fails to set shows up as a difference from the fresh instance.
        picked->setCurrentProgram (5);
        picked->setCurrentProgram (0);

        EXPECT_EQ (fresh->currentValues(), picked->currentValues());
        EXPECT_TRUE (fresh->getScore().pattern == picked->getScore().pattern);
        EXPECT_TRUE (VelkMorvastProcessor::sameScore (fresh->getScore(), picked->getScore()));
        EXPECT_EQ (fresh->getScore().presetName, "INIT");
        EXPECT_EQ (fresh->getCurrentProgram(), 0);
        EXPECT_EQ (fresh->getScore().kitName, "");
        EXPECT_EQ (fresh->getScore().sequenceName, "");
        EXPECT_EQ (stateOf (*fresh), stateOf (*picked));

        EXPECT_FALSE (fresh->getUndoManager().canUndo());
        EXPECT_FALSE (fresh->getUndoManager().canRedo());
        // The open transaction must be empty and unnamed as well, so that nothing done while
        // building the instance can join the user's first undo step.
        EXPECT_EQ (fresh->getUndoManager().getNumActionsInCurrentTransaction(), 0);
        EXPECT_EQ (fresh->getUndoManager().getCurrentTransactionName(), "");
    }

    // A state that names nothing but its kind leaves every parameter at its default and the score
    // empty, as before: nothing of INIT stays behind.
    auto restored = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    juce::MemoryBlock block;
    // Wraps the XML in JUCE's binary form, the shape readState is given here. The element has a
    // name but no attributes or children.
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("VELK_MORVAST"), block);
    inside (*restored).readState (block.getData(), (int) block.getSize());
    const auto restoredValues = restored->currentValues();
    // getDefaultValue is normalised from 0 to 1, so it is converted to the parameter's own units
    // before it is compared.
    for (int i = 0; i < numParams; ++i)
        EXPECT_EQ (restoredValues[(size_t) i], restored->parameter (i).convertFrom0to1 (restored->parameter (i).getDefaultValue())) << getParamSpec (i).id;
    EXPECT_TRUE (restored->getScore().pattern == Pattern());
    EXPECT_EQ (restored->getScore().parts[0][0].name, getFactoryParts().front().name);
    EXPECT_FALSE (restored->getUndoManager().canUndo());
}

TEST (Processor, TransportStandaloneVersusHosted)
{
    velk::test::FakePlayHead head;
    head.info.setBpm (90.0);
    head.info.setPpqPosition (8.0);
    head.info.setIsPlaying (true);

    auto standalone = makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    standalone->setPlayHead (&head);
    auto t = inside (*standalone).readTransport();
    EXPECT_FALSE (t.hostSync);
    EXPECT_EQ (t.bpm, 90.0);

    auto hosted = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    hosted->setPlayHead (&head);
    hosted->prepareToPlay (48000.0, 512);
    t = inside (*hosted).readTransport();
    EXPECT_TRUE (t.hostSync);
    EXPECT_TRUE (t.playing);
    EXPECT_EQ (t.ppqPosition, 8.0);
    // Reading the transport does not pass it on; processing a block does, so one is rendered
    // before the pad engine's values are checked.
    render (*hosted, 1, 512);
    EXPECT_EQ (hosted->getPadEngine().bpm.load(), 90.0);
    EXPECT_EQ (hosted->getPadEngine().position.load(), 8.0);
    EXPECT_TRUE (hosted->getPadEngine().playing.load());

    head.info.setBpm (0.0);   // the engines get 0, the pad engine a usable 120
    EXPECT_EQ (inside (*hosted).readTransport().bpm, 0.0);
    render (*hosted, 1, 512);
    EXPECT_EQ (hosted->getPadEngine().bpm.load(), 120.0);

    // Unlike 0, these tempos discredit the whole answer: the head still says it is playing, yet
    // the transport reads as stopped at 120.
    for (double bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1.0e9 })
    {
        head.info.setBpm (bad);
        t = inside (*hosted).readTransport();
        EXPECT_FALSE (t.playing);
        EXPECT_EQ (t.bpm, 120.0);
    }

    // With no answer from the head, the 8.0 it gave earlier must not linger: the position falls
    // back to 0.
    head.answers = false;
    t = inside (*hosted).readTransport();
    EXPECT_FALSE (t.playing);
    EXPECT_EQ (t.bpm, 120.0);
    EXPECT_EQ (t.ppqPosition, 0.0);
}

TEST (Processor, NotesAndPatternAreHeard)
{
    auto p = makeProcessor();
    p->prepareToPlay (48000.0, 512);

    EXPECT_LT (peak (render (*p, 10, 512)), 1e-6f) << "silent before anything plays";

    juce::MidiBuffer midi;
    // A note sounds from the start of the 64-sample sub-block that holds it.
    midi.addEvent (juce::MidiMessage::noteOn (1, 36, 1.0f), 130);
    auto out = render (*p, 20, 512, midi);
    // 130 lies in the sub-block from 128 to 191, so the first 128 samples stay silent and the note
    // is heard from 128, two samples ahead of its own position.
    EXPECT_LT (peak (out, 0, 128), 1e-6f);
    EXPECT_GT (peak (out, 128, 2000), 0.01f);

    // INIT's pattern, run by the standalone's own clock at TEMPO.
    auto q = makeProcessor();
    q->prepareToPlay (48000.0, 512);
    q->loadFactoryPreset (0);
    render (*q, 4, 512);
    q->setPlaying (true);
    // 200 blocks of 512 samples are 102400 samples, about 2.1 seconds at 48 kHz, which gives the
    // pattern time to reach a struck step.
    auto pattern = render (*q, 200, 512);
    EXPECT_GT (peak (pattern), 0.01f);
    EXPECT_TRUE (inside (*q).engineA.patternClockActive());
    EXPECT_GT (q->getPadEngine().position.load(), 0.0);
    EXPECT_TRUE (q->getPadEngine().playing.load());
}

TEST (Processor, StrikesQueueIntoRunningEnginesOnly)
{
    auto p = makeProcessor();
    p->prepareToPlay (48000.0, 512);
    // Pads run from 0 to 7; a number on either side is ignored and queues nothing.
    p->strike (-1, 0.8f);
    p->strike (8, 0.8f);
    EXPECT_EQ ((int) inside (*p).engineA.queuedHits().size(), 0);

    for (int i = 0; i < 70; ++i)
        p->strike (i % 8, 0.8f);
    // No block has run since the strikes, so they are all still waiting. The queue holds 64, and
    // six of the 70 find no room.
    EXPECT_EQ ((int) inside (*p).engineA.queuedHits().size(), 64);

    // Engine B does not run while VAIVÉN is off: its waiting strikes are dropped, not saved up.
    render (*p, 1, 512);
    EXPECT_EQ ((int) inside (*p).engineA.queuedHits().size(), 0);
    EXPECT_EQ ((int) inside (*p).engineB.queuedHits().size(), 0);
}

// The processor's teardown asks a job still running to stop and does not wait for it to do so.
TEST (Processor, TeardownWhileAJobRuns)
{
    // The thread count is shared by the whole process, so the test compares with the count at its
    // start and not with zero.
    const int threadsBefore = velk::morvast::BackgroundWork::threadsAlive();
    // The job may outlive the processor, so it shares ownership of both flags and captures nothing
    // by reference.
    auto started = std::make_shared<std::atomic<bool>> (false);
    auto stopped = std::make_shared<std::atomic<bool>> (false);
    auto p = makeProcessor();
    // This copy keeps the flag readable after the processor is gone; teardown must have set it to
    // false.
    auto token = inside (*p).alive;
    inside (*p).recordings.add ([started, stopped] (const velk::morvast::BackgroundWork::Reach& reach) {
        *started = true;
        while (! reach.shouldStop()())
            juce::Thread::sleep (5);
        *stopped = true;
    });
    // Teardown must meet a job that is really running, not one still waiting to start.
    while (! *started)
        juce::Thread::sleep (1);

    const auto t0 = std::chrono::steady_clock::now();
    p.reset();
    const auto waited = std::chrono::steady_clock::now() - t0;
    EXPECT_FALSE (token->load());
    EXPECT_LT (std::chrono::duration_cast<std::chrono::milliseconds> (waited).count(), 1000);
    // The job notices the request at its next poll, up to about 5 ms later, and its thread ends
    // after that. Once the count is back, the job has returned, so stopped can be checked.
    EXPECT_TRUE (velk::test::pumpUntil ([&] { return velk::morvast::BackgroundWork::threadsAlive() == threadsBefore; }));
    EXPECT_TRUE (stopped->load());
}

// The pad's tick sleeps at rest; a host's automation of an axis comes on the host's audio thread, which
// may not start a timer, so the processor's own tick wakes the pad and the move is followed.
TEST (Processor, AxisAutomationFromTheAudioThreadWakesTheRestingPad)
{
    auto p = velk::test::makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    auto& pad = p->getPadEngine();
    // The pad has to be asleep first, or its own running tick would follow the move and the
    // wake-up would go untested.
    ASSERT_TRUE (velk::test::pumpUntil ([&] { return ! pad.isTimerRunning(); }));
    const int followed = pad.changeCount;
    // A separate thread plays the part of the host's audio thread. Joining it makes sure the move
    // is complete before the message loop is pumped.
    std::thread ([&] { pad.axisParams[0]->setValueNotifyingHost (0.9f); }).join();
    EXPECT_TRUE (velk::test::pumpUntil ([&] { return pad.changeCount > followed; }));
}
