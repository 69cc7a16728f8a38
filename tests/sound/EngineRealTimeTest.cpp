// The audio path never allocates and never waits for a lock.

#include "support/AllocationCounter.h"
#include "support/EngineHarness.h"

#include <bit>
#include <cstdint>
#include <cstdlib>

#include <gtest/gtest.h>

using namespace velk::test;

namespace
{
// Every pad busy: rich bodies, the wire on, a different striker each, the pattern hitting every row,
// chromatic notes and an audition on top, the effects switched on.
void buildBusyScene (EngineHarness& h)
{
    for (int p = 0; p < 8; ++p)
    {
        h.setPart (p, 0, makeRichPart (60.0f + 17.0f * (float) p, 32));
        h.setPart (p, 1, makeRichPart (90.0f + 11.0f * (float) p, 32));
        h.set (p, PadParam::striker, (float) (p % 7));
        h.set (p, PadParam::grit, 0.3f);
        h.set (p, PadParam::wireOn, 1.0f);
        h.set (p, PadParam::wire, (float) (p % 3));
        h.set (p, PadParam::wireBack, 0.5f);
        h.set (p, PadParam::bend, 3.0f);
        h.set (p, PadParam::space, 0.5f);
        h.set (p, PadParam::echo, 0.5f);
    }
    h.values[GlobalParam::spaceOn] = 1.0f;
    h.values[GlobalParam::echoOn] = 1.0f;
    velk::morvast::Pattern pattern;
    for (int r = 0; r < 8; ++r)
        for (int s = 0; s < 16; ++s)
        {
            pattern.velocity[r][s] = 0.8f;
            pattern.chance[r][s] = 0.7f;
        }
    h.engine->stagePattern (pattern);
    h.values[GlobalParam::seqRate] = 3.0f;
    h.engine->setClock (true);
}
} // namespace

TEST (EngineRealTime, TheAudioPathNeverAllocates)
{
    EngineHarness h;
    buildBusyScene (h);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int k = 0; k < 10; ++k)
        midi.addEvent (juce::MidiMessage::noteOn (1, 48 + k * 3, 0.9f), k * 40);
    midi.addEvent (juce::MidiMessage::noteOn (1, 37, 0.9f), 300);
    midi.addEvent (juce::MidiMessage::noteOff (1, 51), 400);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 123, 0), 500);
    const juce::MidiBuffer noMidi;
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    long long allocations = 0;
    int soundingMost = 0;
    for (int block = 0; block < 300; ++block)
    {
        // The message thread's side happens outside the counted scope.
        if (block % 20 == 0)
            h.engine->stageAudition (makeRichPart (150.0f, 32), block % 40 == 0 ? 0 : 1, block % 8, 1.0f);
        if (block % 7 == 0)
            for (int p = 0; p < 8; ++p)
                h.engine->queueHit (p, 1.0f, true);
        if (block % 50 == 25)
            h.stagePart (3, makeRichPart (70.0f, 32));
        h.engine->selectPad ((block / 60) % 8);
        h.values[GlobalParam::playMode] = (block / 90) % 2 == 0 ? 0.0f : 1.0f;
        Part poisoned = makeRichPart (80.0f, 4);
        poisoned.amp[1] = nan;
        if (block == 150)
            h.stagePart (10, poisoned);

        {
            const NoAllocationScope scope;
            h.engine->process (h.values, buffer, block % 3 == 0 ? midi : noMidi, h.transport);
            allocations += scope.allocations();
        }
        soundingMost = std::max (soundingMost, h.engine->readView().sounding);
    }
    EXPECT_EQ (allocations, 0);
    EXPECT_GE (soundingMost, 16);   // the scene really was busy
}

// The counter sees operator new and plain malloc, once each, in every build (the sanitizer one included).
TEST (EngineRealTime, TheCounterSeesAllocations)
{
    ASSERT_TRUE (countsPlainMalloc());
    const NoAllocationScope scope;
    void* block = ::operator new (64);   // a direct call, which the compiler may not elide
    ::operator delete (block);
    EXPECT_EQ (scope.allocations(), 1);

    void* volatile plain = std::malloc (64);
    std::free (plain);
    EXPECT_EQ (scope.allocations(), 2);
}

// The audio thread only ever tries its locks: held by the screen, the block renders without them.
TEST (EngineRealTime, HeldLocksAreSkippedNotWaitedFor)
{
    EngineHarness h;
    h.engine->queueHit (0, 1.0f, true);
    h.engine->stagePattern ({});

    h.engine->inboxLock.enter();
    h.engine->viewLock.enter();
    juce::AudioBuffer<float> buffer (2, 512);
    h.engine->process (h.values, buffer, {}, h.transport);   // would hang here if it waited
    h.engine->viewLock.exit();
    h.engine->inboxLock.exit();

    EXPECT_FALSE (h.engine->voiceStates()[0].active);
    EXPECT_EQ ((int) h.engine->queuedHits().size(), 1);
    EXPECT_TRUE (h.engine->patternDirty);
    EXPECT_EQ (h.engine->view.sounding, 0);

    h.engine->process (h.values, buffer, {}, h.transport);
    EXPECT_TRUE (h.engine->voiceStates()[0].active);
    EXPECT_EQ (h.engine->readView().sounding, 1);
}

// The wide (AVX2) build of the voice loop and the baseline one give the same samples.
TEST (EngineRealTime, WideAndBaselineVoiceLoopsAgree)
{
    if (! velk::morvast::Voice::wideRendererAvailable())
        GTEST_SKIP() << "no AVX2 on this machine";

    Stereo results[2];
    for (int wide = 0; wide < 2; ++wide)
    {
        velk::morvast::Voice::allowWideRenderer (wide == 1);
        EngineHarness h;
        buildBusyScene (h);
        juce::MidiBuffer keys;
        for (int k = 0; k < 8; ++k)
            keys.addEvent (juce::MidiMessage::noteOn (1, 50 + k * 3, 0.8f), k * 10);
        juce::AudioBuffer<float> buffer (2, 512);
        for (int block = 0; block < 100; ++block)
        {
            h.engine->process (h.values, buffer, block == 0 ? keys : juce::MidiBuffer(), h.transport);
            for (int t = 0; t < 512; ++t)
            {
                results[wide].left.push_back (buffer.getSample (0, t));
                results[wide].right.push_back (buffer.getSample (1, t));
            }
        }
    }
    velk::morvast::Voice::allowWideRenderer (true);
    EXPECT_GT (peakOf (results[0].left), 0.01f);
    EXPECT_EQ (results[0].left, results[1].left);
    EXPECT_EQ (results[0].right, results[1].right);
}

// Voices whose BODY B returns nothing run body by body, fed-back voices with their strikers' drives
// worked out ahead (or known silent); the same voices run plainly sample by sample give the same bits.
// Every striker, wire off and each wire type with WIRE BACK at zero, each wire type fed back (a bowed
// one too), a wire whose WIRE BACK falls to zero while it rings (its last return reaches BODY A once
// more), loud pads in the clip, and BODY A off.
TEST (EngineRealTime, BodyByBodyAndSampleBySampleAgree)
{
    Stereo results[2];
    for (int byBody = 0; byBody < 2; ++byBody)
    {
        velk::morvast::Voice::allowBodyByBody (byBody == 1);
        EngineHarness h;
        buildBusyScene (h);
        for (int p = 0; p < 8; ++p)
        {
            h.set (p, PadParam::wireOn, p == 0 ? 0.0f : 1.0f);
            h.set (p, PadParam::wireBack, p < 3 ? 0.0f : 0.6f);
            h.set (p, PadParam::level, p % 2 == 0 ? 1.0f : 0.6f);
        }
        h.set (7, PadParam::aOn, 0.0f);
        juce::AudioBuffer<float> buffer (2, 512);
        for (int block = 0; block < 120; ++block)
        {
            if (block == 40)
                for (int p = 4; p < 7; ++p)
                    h.set (p, PadParam::wireBack, 0.0f);
            h.engine->process (h.values, buffer, {}, h.transport);
            for (int t = 0; t < 512; ++t)
            {
                results[byBody].left.push_back (buffer.getSample (0, t));
                results[byBody].right.push_back (buffer.getSample (1, t));
            }
        }
    }
    velk::morvast::Voice::allowBodyByBody (true);
    EXPECT_GT (peakOf (results[0].left), 0.5f);
    ASSERT_EQ (results[0].left.size(), results[1].left.size());
    for (size_t i = 0; i < results[0].left.size(); ++i)
    {
        ASSERT_EQ (std::bit_cast<uint32_t> (results[0].left[i]), std::bit_cast<uint32_t> (results[1].left[i])) << i;
        ASSERT_EQ (std::bit_cast<uint32_t> (results[0].right[i]), std::bit_cast<uint32_t> (results[1].right[i])) << i;
    }
}
