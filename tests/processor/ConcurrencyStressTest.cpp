// Every thread of a running instrument at work on one processor at once: the audio thread plays notes,
// a learned controller and program changes; the message thread loads presets, edits steps, puts parts on,
// stores shores while VAIVÉN switches on and off, rolls and blends, undoes and redoes, drives the pad and
// sends recordings to its recording thread, with the timers pumped in between; a host thread gets and sets the state.
// The output stays finite, and `bash scripts/test-threads` runs this under ThreadSanitizer.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "processor/RandomRolls.h"
#include "sound/FactoryParts.h"
#include "sound/RecordingFixtures.h"
#include "support/ProcessorFixture.h"

using namespace velk::morvast;
using velk::test::makeProcessor;
using velk::test::stateOf;

namespace
{
juce::File writeStruckBar()
{
    const auto file = fixtures::folder().getChildFile ("stress bar.wav");
    fixtures::Recording recording;
    recording.sampleRate = 48000.0;
    recording.channels.push_back (fixtures::strike ({ { 220.0, 0.8, 1.0 }, { 607.0, 0.5, 0.6 } }, 0.6, 48000.0));
    juce::WavAudioFormat wav;
    // EXPECT rather than ASSERT, since gtest's ASSERT macros need a function that returns void.
    EXPECT_TRUE (fixtures::writeWithJuce (wav, file, recording, 24));
    return file;
}

void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }
} // namespace

TEST (ConcurrencyStress, EveryThreadAtOnceKeepsTheOutputFinite)
{
    auto p = makeProcessor();
    constexpr int blockSize = 128;
    p->prepareToPlay (48000.0, blockSize);
    p->parameter (echoOn).setValueNotifyingHost (1.0f);
    p->parameter (spaceOn).setValueNotifyingHost (1.0f);

    // A controller learned the way a user learns one.
    constexpr int learnedCc = 21;
    // Arm, send the controller, then let runMidi complete the binding. This block is played from
    // the test's own thread, so learning has to be over before the audio thread starts.
    ASSERT_TRUE (p->getMidiMap().armLearn (padIndex (1, level)));
    velk::test::midiBlock (*p, { velk::test::cc (learnedCc, 64) }, blockSize);
    inside (*p).runMidi();
    ASSERT_EQ (p->getMidiMap().getSlotTarget (velk::morvast::MidiMap::slotOf (1, learnedCc)), padIndex (1, level));

    p->loadFactoryPreset (2);
    // Both states are taken before the threads start and stay constant, so the host thread can
    // read them without a lock.
    const auto first = stateOf (*p);
    p->loadFactoryPreset (6);
    p->getPadEngine().setDrive (true);
    const auto second = stateOf (*p);
    const auto recording = writeStruckBar();
    const auto& parts = getFactoryParts();

    // The threads only count; the expectations are checked on the test's thread once both are
    // joined.
    std::atomic<bool> stop { false }, hostDone { false };
    std::atomic<int> blocks { 0 }, nonFinite { 0 }, emptyReads { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        // Reserved once, and clear keeps the storage, so adding events in the loop does not
        // allocate.
        midi.ensureSize (4096);
        for (int b = 0; ! stop.load(); ++b)
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + b % 24, 0.8f), 0);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, learnedCc, (b * 5) % 128), 7);
            // Ends the note begun 12 blocks earlier: block 12 starts note 48 and ends note 36 from
            // block 0. About a dozen notes are therefore held at once.
            midi.addEvent (juce::MidiMessage::noteOff (1, 36 + (b + 12) % 24), 20);
            // 97 leaves 1 when divided by 8, so successive changes step through the programs:
            // block 0 sends 0, block 97 sends 1, block 194 sends 2.
            if (b % 97 == 0)
                midi.addEvent (juce::MidiMessage::programChange (1, b % 8), 40);
            p->processBlock (buffer, midi);
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        ++nonFinite;
            ++blocks;
            // A block is 2.7 ms of sound but the pause is 0.3 ms, so blocks can come faster than
            // in real time and overlap more of the other threads' work.
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }
    });

    std::thread host ([&]
    {
        for (int i = 0; i < 60; ++i)
        {
            const auto& block = i % 2 == 0 ? first : second;
            p->setStateInformation (block.getData(), (int) block.getSize());
            juce::MemoryBlock read;
            p->getStateInformation (read);
            emptyReads += read.isEmpty() ? 1 : 0;
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        hostDone = true;
    });

    const Scopes scopes { Scope::pad, Scope::striker, Scope::body, Scope::wire, Scope::parts, Scope::pattern };
    // 400 rounds run each case at least 36 times. The loop also goes on until the host thread is
    // done, so a host call that waited for the message thread would still be served.
    for (int round = 0; round < 400 || ! hostDone.load(); ++round)
    {
        // 11 is odd, so a case meets even and odd rounds in turn: the pad's drive goes on in round
        // 8, off in round 19 and on again in round 30.
        switch (round % 11)
        {
            case 0: p->loadFactoryPreset ((round / 11) % p->getNumPrograms()); break;
            case 1: p->setStep (round % numPads, round % 16, 0.7f); break;
            case 2: p->setPart (round % numPads, round % 2, parts[(size_t) round % parts.size()]); break;
            case 3:
            {
                auto shores = p->getShores();
                // Writes to indices 1 to 7 and leaves 0 alone: round 3 fills 4, round 14 fills 1.
                shores[(size_t) (1 + round % 7)] = VelkMorvastProcessor::Shore { "STRESS", p->currentValues() };
                p->changeShores (shores, "SHORE");
                p->parameter (vaivenOn).setValueNotifyingHost (round % 2 == 0 ? 1.0f : 0.0f);
                break;
            }
            case 4: p->getRandom().roll (scopes, 0.5f, "PAD STRIKER BODY WIRE PARTS PATTERN"); break;
            // Follows the roll of the round before, with an amount from 0.0 to 0.9: round 5 gives
            // 0.5, round 16 gives 0.6.
            case 5: p->getRandom().dragAmount ((float) (round % 10) / 10.0f); break;
            case 6: p->getUndoManager().undo(); break;
            case 7: p->getUndoManager().redo(); break;
            case 8: p->getPadEngine().setDrive (round % 2 == 0); break;
            case 9:
                // Limits the backlog, so that requests cannot pile up faster than the recordings
                // are finished and the wait after the loop stays short.
                if (inside (*p).recordingsPending < 2)
                    p->makePartFromFile (round % numPads, round % 2, recording, {});
                break;
            default: inside (*p).runMidi(); break;
        }
        pump (1);
    }

    host.join();
    // Pending recordings need the message loop to finish, and the audio keeps playing meanwhile.
    // The wait ends after 6000 turns of 5 ms, about 30 s, so a stuck recording fails the check
    // below instead of hanging the test.
    for (int i = 0; i < 6000 && inside (*p).recordingsPending > 0; ++i)
        pump (5);
    stop = true;
    audio.join();
    // Delivers what the audio thread's last blocks left for the message thread before the results
    // are read.
    pump (20);

    // Without a played block, the count of non-finite samples would be zero and prove nothing.
    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (nonFinite.load(), 0);
    EXPECT_EQ (emptyReads.load(), 0);
    EXPECT_EQ (inside (*p).recordingsPending, 0);
    EXPECT_FALSE (inside (*p).stateCourier->isStalled());
}
