#include <gtest/gtest.h>

#include "support/AllocationCounter.h"
#include "support/ProcessorFixture.h"

using namespace velk::morvast;

// The audio callback must never allocate: a MIDI storm with a learned controller moving its parameter
// and program changes, every pad striking, the pattern running, VAIVÉN's second engine on and the MIDI
// filter at work, block after block, some of them longer than prepared. Before the storm the processor
// has only seen small blocks, so no storage the storm needs was grown by an earlier one.
TEST (ProcessorRealTime, ProcessBlockUnderLoadDoesNotAllocate)
{
    ASSERT_TRUE (velk::test::countsPlainMalloc());
    auto p = velk::test::makeProcessor();
    p->prepareToPlay (48000.0, 512);
    p->loadFactoryPreset (1);
    p->parameter (vaivenOn).setValueNotifyingHost (1.0f);
    p->parameter (echoOn).setValueNotifyingHost (1.0f);
    p->parameter (spaceOn).setValueNotifyingHost (1.0f);
    p->setPlaying (true);

    // A controller learned as the user learns one: armed, then taken by the next controller that arrives.
    constexpr int learnedCc = 20;
    const int learned = padIndex (2, level);
    ASSERT_TRUE (p->getMidiMap().armLearn (learned));
    juce::AudioBuffer<float> buffer (2, 512);
    for (int b = 0; b < 8; ++b)
    {
        juce::MidiBuffer small;
        small.addEvent (b == 0 ? juce::MidiMessage::controllerEvent (1, learnedCc, 64)
                               : juce::MidiMessage::noteOn (1, 40 + b, 0.5f), 0);
        p->setMidiChannel (b % 2);   // the filter has seen small blocks too
        p->processBlock (buffer, small);
    }
    inside (*p).runMidi();
    ASSERT_EQ (p->getMidiMap().getSlotTarget (velk::morvast::MidiMap::slotOf (1, learnedCc)), learned);

    std::vector<juce::MidiBuffer> storms (4);
    for (int b = 0; b < 4; ++b)
    {
        storms[(size_t) b].ensureSize (64 * 1024);
        for (int i = 0; i < 1000; ++i)
        {
            const int pos = (i * 7 + b) % 512;
            switch (i % 7)
            {
                case 0: storms[(size_t) b].addEvent (juce::MidiMessage::noteOn (1 + i % 16, 36 + i % 40, 0.9f), pos); break;
                case 1: storms[(size_t) b].addEvent (juce::MidiMessage::noteOff (1 + i % 16, 36 + (i + 7) % 40), pos); break;
                case 2: storms[(size_t) b].addEvent (juce::MidiMessage::controllerEvent (1, i % 128, i % 128), pos); break;
                case 3: storms[(size_t) b].addEvent (juce::MidiMessage::pitchWheel (1, i % 16384), pos); break;
                case 4: storms[(size_t) b].addEvent (juce::MidiMessage::controllerEvent (1, learnedCc, i % 128), pos); break;
                case 5: storms[(size_t) b].addEvent (juce::MidiMessage::programChange (1 + i % 2, i % 8), pos); break;
                default: storms[(size_t) b].addEvent (juce::MidiMessage::midiClock(), pos); break;
            }
        }
    }

    // Every fourth block is four times as long as prepared, its storm spread over it in the same order:
    // the processor plays it in prepared-size pieces.
    juce::AudioBuffer<float> longBuffer (2, 4 * 512);
    std::vector<juce::MidiBuffer> longStorms (4);
    for (size_t b = 0; b < storms.size(); ++b)
    {
        longStorms[b].ensureSize (64 * 1024);
        for (const auto event : storms[b])
            longStorms[b].addEvent (event.data, event.numBytes, event.samplePosition * 4);
    }

    // The filter drops other channels in half the blocks and program changes in a third of them.
    std::vector<juce::MidiBuffer> copies (40);
    for (size_t b = 0; b < copies.size(); ++b)
        copies[b] = b % 4 == 3 ? longStorms[b % 4] : storms[b % 4];

    long long allocations = 0;
    for (size_t b = 0; b < copies.size(); ++b)
    {
        p->setMidiChannel (b < copies.size() / 2 ? 0 : 1);
        p->setProgramChangePicksPresets (b % 3 != 1);
        for (int pad = 0; pad < numPads; ++pad)
            p->strike (pad, 0.9f);
        velk::test::NoAllocationScope scope;
        p->processBlock (b % 4 == 3 ? longBuffer : buffer, copies[b]);
        allocations += scope.allocations();
    }
    EXPECT_EQ (allocations, 0);

    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
        for (int i = 0; i < longBuffer.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (longBuffer.getSample (c, i)));
    }

    // The storm really played the learned controller and sent programs: the engines play the learned
    // controller's last value, and a program change waits for the message thread.
    int lastLearnedValue = -1;
    for (const auto event : storms[(copies.size() - 1) % storms.size()])
    {
        const auto message = event.getMessage();
        if (message.isControllerOfType (learnedCc) && message.getChannel() == 1)
            lastLearnedValue = message.getControllerValue();
    }
    ASSERT_GE (lastLearnedValue, 0);
    {
        juce::MidiBuffer none;
        p->processBlock (buffer, none);
    }
    EXPECT_FLOAT_EQ (inside (*p).values[(size_t) learned],
                     p->parameter (learned).convertFrom0to1 ((float) lastLearnedValue / 127.0f));
    EXPECT_GE (p->getMidiMap().takePending().program, 0);
}

// The MIDI filter keeps its own storage: a small host block first, then a block of 300 controllers,
// and nothing is allocated on the way.
TEST (ProcessorRealTime, MidiFilterAllocatesNothingAfterASmallBlock)
{
    auto p = velk::test::makeProcessor();
    p->prepareToPlay (48000.0, 512);
    p->setMidiChannel (1);   // the filter works only when it has something to drop

    juce::MidiBuffer small;
    small.addEvent (juce::MidiMessage::noteOn (1, 40, 0.5f), 0);
    inside (*p).filterMidi (small);

    juce::MidiBuffer storm;
    storm.ensureSize (8192);
    for (int i = 0; i < 300; ++i)
        storm.addEvent (juce::MidiMessage::controllerEvent (1 + i % 2, i % 120, i % 128), i);

    ASSERT_TRUE (velk::test::countsPlainMalloc());
    long long allocations = 0;
    {
        velk::test::NoAllocationScope count;
        inside (*p).filterMidi (storm);
        allocations = count.allocations();
    }
    EXPECT_EQ (allocations, 0);

    int kept = 0;
    for (const auto event : storm)
    {
        EXPECT_EQ (event.data[0] & 0x0f, 0);
        EXPECT_EQ (event.samplePosition % 2, 0);
        ++kept;
    }
    EXPECT_EQ (kept, 150);
}

// Coming to rest and waking allocate nothing either: a strike rings out with SPACE and ECHO on in both
// engines until everything rests (the effects let go of their tails on the way), rests, and is woken
// by a note and by a strike from the window.
TEST (ProcessorRealTime, RestingAndWakingDoNotAllocate)
{
    ASSERT_TRUE (velk::test::countsPlainMalloc());
    auto p = velk::test::makeProcessor();
    p->prepareToPlay (48000.0, 256);
    p->parameter (vaivenOn).setValueNotifyingHost (1.0f);
    p->parameter (padIndex (0, PadParam::echo)).setValueNotifyingHost (0.3f);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer none, note;
    note.ensureSize (256);
    note.addEvent (juce::MidiMessage::noteOn (1, 36, 0.8f), 100);
    note.addEvent (juce::MidiMessage::noteOff (1, 37), 120);
    const auto rests = [&p]
    {
        const auto& a = inside (*p).engineA;
        return a.space.isResting() && a.echo.isResting() && a.readView().sounding == 0;
    };

    long long allocations = 0;
    for (int wake = 0; wake < 3; ++wake)
    {
        if (wake == 1)
            p->strike (0, 1.0f);
        bool rested = false;
        for (int b = 0; b < 60 * 48000 / 256 && ! rested; ++b)
        {
            juce::MidiBuffer midi = wake == 2 && b == 0 ? note : none;
            velk::test::NoAllocationScope scope;
            p->processBlock (buffer, midi);
            allocations += scope.allocations();
            rested = b > 0 && rests();
        }
        EXPECT_TRUE (rested);
        for (int b = 0; b < 100; ++b)
        {
            velk::test::NoAllocationScope scope;
            p->processBlock (buffer, none);
            allocations += scope.allocations();
        }
    }
    EXPECT_EQ (allocations, 0);
}
