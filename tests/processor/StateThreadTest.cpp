#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/ProcessorFixture.h"

// A host may restore and read the plug-in's state from a thread of its own while the plug-in's
// timers run on the message thread (the pad engine's reads its settings from the state tree every
// tick) and the audio thread plays.

using velk::test::makeProcessor;
using velk::test::stateOf;

TEST (StateFromAnotherThread, HundredsOfRestoresWhileEveryTimerRuns)
{
    auto p = makeProcessor();
    p->prepareToPlay (48000.0, 128);

    // Two sounds, both with the pad's DRIVE on, so the pad's tick reads the tree every time.
    p->loadFactoryPreset (1);
    p->getPadEngine().setDrive (true);
    inside (*p).score.presetName = "FIRST";
    const auto first = stateOf (*p);
    p->loadFactoryPreset (5);
    p->getPadEngine().setDrive (true);
    p->getPadEngine().set ("shape", 2);
    inside (*p).score.presetName = "SECOND";
    const auto second = stateOf (*p);

    std::atomic<bool> hostDone { false }, audioStop { false };
    std::atomic<int> emptyReads { 0 };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 128);
        while (! audioStop)
        {
            juce::MidiBuffer midi;
            p->processBlock (buffer, midi);
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });
    std::thread host ([&] {
        for (int i = 0; i < 400; ++i)
        {
            const auto& block = i % 2 == 0 ? first : second;
            p->setStateInformation (block.getData(), (int) block.getSize());
            if (i % 8 == 0)
            {
                juce::MemoryBlock read;
                p->getStateInformation (read);
                emptyReads += read.isEmpty() ? 1 : 0;
            }
        }
        hostDone = true;
    });

    while (! hostDone)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (3);
    host.join();
    audioStop = true;
    audio.join();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    EXPECT_EQ (emptyReads.load(), 0);
    EXPECT_FALSE (inside (*p).stateCourier->isStalled());
    EXPECT_EQ (p->getScore().presetName, "SECOND");   // the last state set is the one in force
    EXPECT_TRUE (p->getPadEngine().isDriveOn());
    EXPECT_EQ (p->getPadEngine().driveShape(), 2);   // (the drive itself keeps moving the pad's axes)
}
