#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

#include "support/ProcessorFixture.h"

// Learned controllers move the sound from the audio thread, but the parameters themselves (and so
// every listener, the host's among them) only on the message thread.

using namespace velk::morvast;
using velk::test::makeProcessor;

namespace
{
using velk::test::cc;
using velk::test::midiBlock;

void learn (VelkMorvastProcessor& p, int target, int number)
{
    ASSERT_TRUE (p.getMidiMap().armLearn (target));
    midiBlock (p, { cc (number, 0) });
    inside (p).runMidi();
}

// Notes the thread of every call, both as a parameter listener and as a listener of the tree state.
struct ThreadRecorder : juce::AudioProcessorParameter::Listener, juce::AudioProcessorValueTreeState::Listener
{
    void parameterValueChanged (int, float) override { note(); }
    void parameterGestureChanged (int, bool) override {}
    void parameterChanged (const juce::String&, float) override { note(); }

    void note()
    {
        const std::lock_guard<std::mutex> guard (lock);
        threads.push_back (std::this_thread::get_id());
    }

    std::mutex lock;
    std::vector<std::thread::id> threads;
};

constexpr int padXTarget = velk::morvast::MidiMap::firstPadAxisTarget;
} // namespace

TEST (ControllerThreads, NoParameterListenerRunsOnTheAudioThread)
{
    auto p = makeProcessor();
    p->prepareToPlay (48000.0, 128);
    struct Bound { int target; int number; };
    const Bound bound[] = { { output, 7 }, { padIndex (0, PadParam::on), 8 }, { seqRate, 9 }, { padXTarget, 10 } };
    for (const auto& b : bound)
        learn (*p, b.target, b.number);

    ThreadRecorder recorder;
    std::vector<juce::AudioProcessorParameter*> watched;
    for (const auto& b : bound)
    {
        auto* param = b.target < numParams ? (juce::AudioProcessorParameter*) &p->parameter (b.target)
                                           : p->getPadEngine().axisParams[0];
        param->addListener (&recorder);
        watched.push_back (param);
        p->getValueTreeState().addParameterListener (dynamic_cast<juce::RangedAudioParameter*> (param)->paramID, &recorder);
    }

    // The audio thread plays controllers while the message thread runs its timers.
    std::atomic<bool> done { false };
    std::thread::id audioThread;
    std::thread audio ([&] {
        audioThread = std::this_thread::get_id();
        for (int i = 0; i < 200; ++i)
        {
            const int v = i % 128;
            midiBlock (*p, { cc (7, v), cc (8, v % 2 == 0 ? 0 : 127), cc (9, v), cc (10, 127 - v) });
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
        midiBlock (*p, { cc (7, 127), cc (9, 0), cc (10, 0) });
        done = true;
    });
    while (! done)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    audio.join();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);   // the last moves reach the host

    for (size_t i = 0; i < watched.size(); ++i)
    {
        watched[i]->removeListener (&recorder);
        p->getValueTreeState().removeParameterListener (dynamic_cast<juce::RangedAudioParameter*> (watched[i])->paramID, &recorder);
    }

    ASSERT_FALSE (recorder.threads.empty());
    int onAudio = 0;
    for (const auto& id : recorder.threads)
        onAudio += id == audioThread ? 1 : 0;
    EXPECT_EQ (onAudio, 0) << "of " << recorder.threads.size() << " listener calls";

    // What the host and the editor see has caught up with the last moves.
    EXPECT_EQ (p->parameter (output).getValue(), 1.0f);
    EXPECT_EQ (p->parameter (seqRate).getValue(), 0.0f);
    EXPECT_EQ (p->getPadEngine().axisParams[0]->getValue(), 0.0f);
}

// The message thread sits in a listener of a parameter while a learned controller moves that
// parameter: the audio thread must go on rendering.
TEST (ControllerThreads, ProcessBlockDoesNotWaitWhileTheMessageThreadSitsInAListener)
{
    auto p = makeProcessor();
    p->prepareToPlay (48000.0, 128);
    learn (*p, output, 7);

    std::mutex lock;
    std::condition_variable changed;
    bool sitting = false, audioDone = false;
    double longestBlockMs = 0.0;

    struct Sitter : juce::AudioProcessorParameter::Listener
    {
        std::function<void()> sit;
        void parameterValueChanged (int, float) override { if (sit) sit(); }
        void parameterGestureChanged (int, bool) override {}
    } sitter;
    const auto messageThread = std::this_thread::get_id();
    bool finishedWhileSitting = false;
    sitter.sit = [&] {
        if (std::this_thread::get_id() != messageThread)
            return;
        std::unique_lock<std::mutex> guard (lock);
        sitting = true;
        changed.notify_all();
        finishedWhileSitting = changed.wait_for (guard, std::chrono::seconds (10), [&] { return audioDone; });
    };
    p->parameter (output).addListener (&sitter);

    std::thread audio ([&] {
        {
            std::unique_lock<std::mutex> guard (lock);
            changed.wait (guard, [&] { return sitting; });
        }
        for (int i = 0; i < 20; ++i)
        {
            const auto start = std::chrono::steady_clock::now();
            midiBlock (*p, { cc (7, i * 5) });
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            longestBlockMs = std::max (longestBlockMs, took.count());
        }
        const std::lock_guard<std::mutex> guard (lock);
        audioDone = true;
        changed.notify_all();
    });

    p->parameter (output).setValueNotifyingHost (0.3f);   // sits in the listener until the audio is done
    audio.join();
    p->parameter (output).removeListener (&sitter);

    EXPECT_TRUE (finishedWhileSitting);
    std::cout << "longest block while the message thread sat in a listener: " << longestBlockMs << " ms\n";

    // The controller's last value plays, and the host hears of it on the message thread.
    midiBlock (*p, {});
    EXPECT_FLOAT_EQ (inside (*p).values[output], p->parameter (output).convertFrom0to1 (95.0f / 127.0f));
    p->getMidiMap().publishMoves();
    EXPECT_FLOAT_EQ (p->parameter (output).getValue(), 95.0f / 127.0f);
}

// A change by the user or the host's automation that comes after a controller's move and before the
// message thread publishes it wins; one that comes before is overtaken by the controller.
TEST (ControllerThreads, TheNewerOfAControllerMoveAndAnotherChangeWins)
{
    auto p = makeProcessor();
    p->prepareToPlay (48000.0, 128);
    learn (*p, output, 7);
    learn (*p, padIndex (0, PadParam::on), 8);
    auto* level = &p->parameter (output);
    auto* onOff = &p->parameter (padIndex (0, PadParam::on));

    midiBlock (*p, { cc (7, 0) });
    level->setValueNotifyingHost (0.8f);   // automation after the controller
    midiBlock (*p, {});
    EXPECT_FLOAT_EQ (inside (*p).values[output], level->convertFrom0to1 (0.8f));
    p->getMidiMap().publishMoves();
    EXPECT_FLOAT_EQ (level->getValue(), 0.8f);

    level->setValueNotifyingHost (0.2f);   // automation before the controller
    midiBlock (*p, { cc (7, 127) });
    midiBlock (*p, {});
    EXPECT_FLOAT_EQ (inside (*p).values[output], level->convertFrom0to1 (1.0f));
    p->getMidiMap().publishMoves();
    EXPECT_FLOAT_EQ (level->getValue(), 1.0f);

    // Two presses of a switch inside one message-thread period toggle it twice.
    ASSERT_EQ (onOff->getValue(), 1.0f);
    midiBlock (*p, { cc (8, 127), cc (8, 0), cc (8, 127) });
    p->getMidiMap().publishMoves();
    EXPECT_EQ (onOff->getValue(), 1.0f);
    midiBlock (*p, { cc (8, 0), cc (8, 127) });
    midiBlock (*p, {});
    EXPECT_EQ (inside (*p).values[(size_t) padIndex (0, PadParam::on)], 0.0f);
    p->getMidiMap().publishMoves();
    EXPECT_EQ (onOff->getValue(), 0.0f);

    // A restored state is newer than a move not yet published.
    juce::MemoryBlock state;
    p->getStateInformation (state);
    midiBlock (*p, { cc (7, 0) });
    p->setStateInformation (state.getData(), (int) state.getSize());
    p->getMidiMap().publishMoves();
    EXPECT_FLOAT_EQ (level->getValue(), 1.0f);
}

// A controller learned on a pad axis still drives the pad: the axis moves on the message thread and
// the pad's tick moves its target.
TEST (ControllerThreads, AControllerOnAPadAxisStillMovesThePadsTarget)
{
    auto p = makeProcessor();
    p->prepareToPlay (48000.0, 128);
    learn (*p, padXTarget, 10);
    const int target = p->getPadEngine().axisTarget (0);
    ASSERT_GE (target, 0);

    midiBlock (*p, { cc (10, 100) });
    p->getMidiMap().publishMoves();
    EXPECT_FLOAT_EQ (p->getPadEngine().axisParams[0]->getValue(), 100.0f / 127.0f);
    p->getPadEngine().timerCallback();
    EXPECT_FLOAT_EQ (p->getPadEngine().setup.params[(size_t) target]->getValue(), 100.0f / 127.0f);
}
