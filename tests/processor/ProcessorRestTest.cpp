// The processor at rest: once a strike has rung out below hearing the block costs only its clocks, and
// nothing that is heard changes. Each scene is rendered three ways: resting as shipped, kept awake
// (its effects render every block, as before resting existed), and never struck at all.

#include <gtest/gtest.h>

#include "processor/FactoryPresets.h"
#include "sound/FactoryParts.h"
#include "support/ProcessorFixture.h"

#include <functional>
#include <vector>

using namespace velk::morvast;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr int blocksPerSecond = (int) (rate / blockSize);
// What may be cut at rest: −120 dBFS.
constexpr float inaudible = 1.0e-6f;

// SPACE and ECHO of both engines render every block.
void keepAwake (VelkMorvastProcessor& p)
{
    for (auto* engine : { &inside (p).engineA, &inside (p).engineB })
    {
        engine->space.allowRest (false);
        engine->echo.allowRest (false);
    }
}

// Whether the instrument rests: no voice rings in either engine and every effect rests (SPACE only when
// it counts: switched off, it holds its tail).
bool rests (VelkMorvastProcessor& p, bool spaceCounts = true)
{
    for (auto* engine : { &inside (p).engineA, &inside (p).engineB })
    {
        for (const auto& v : engine->voiceStates())
            if (v.active)
                return false;
        if ((spaceCounts && ! engine->space.isResting()) || ! engine->echo.isResting())
            return false;
    }
    return true;
}

// INIT on the standalone, SPACE and ECHO on; the first pad sends to ECHO as well (unless told) and
// strikes without GRIT, whose noise runs on from strike to strike; its first step plays when PLAY starts.
std::unique_ptr<VelkMorvastProcessor> makeScene (bool mayRest, bool vaiven = false, float echoSend = 0.3f)
{
    auto p = velk::test::makeProcessor();
    p->prepareToPlay (rate, blockSize);
    velk::test::loadDefaultScore (*p);
    p->parameter (padIndex (0, PadParam::grit)).setValueNotifyingHost (0.0f);
    p->parameter (padIndex (0, PadParam::echo)).setValueNotifyingHost (echoSend);
    p->parameter (vaivenOn).setValueNotifyingHost (vaiven ? 1.0f : 0.0f);
    p->setStep (0, 0, 0.8f);
    if (! mayRest)
        keepAwake (*p);
    return p;
}

// Everything a processor played, block after block.
struct Heard
{
    std::vector<float> samples;   // left and right of each block in turn

    void block (VelkMorvastProcessor& p, juce::MidiBuffer midi = {})
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        p.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            samples.insert (samples.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + blockSize);
    }

    float peakFrom (size_t from) const
    {
        float m = 0.0f;
        for (size_t i = from; i < samples.size(); ++i)
            m = std::max (m, std::abs (samples[i]));
        return m;
    }
};

size_t firstDifference (const Heard& a, const Heard& b, size_t from = 0)
{
    const size_t n = std::min (a.samples.size(), b.samples.size());
    for (size_t i = from; i < n; ++i)
        if (a.samples[i] != b.samples[i])
            return i;
    return n;
}

float largestDifference (const Heard& a, const Heard& b, size_t from = 0)
{
    float m = 0.0f;
    for (size_t i = from; i < std::min (a.samples.size(), b.samples.size()); ++i)
        m = std::max (m, std::abs (a.samples[i] - b.samples[i]));
    return m;
}

// Renders all of them block for block until the first rests (at most a minute); false if it never did.
bool renderUntilRest (VelkMorvastProcessor& resting, std::vector<std::pair<VelkMorvastProcessor*, Heard*>> all,
                      bool spaceCounts = true)
{
    for (int b = 0; b < 60 * blocksPerSecond && ! rests (resting, spaceCounts); ++b)
        for (auto& [p, heard] : all)
            heard->block (*p);
    return rests (resting, spaceCounts);
}
} // namespace

// A strike rings whole until it lies below hearing, in one engine and in both, into both effects and
// into SPACE alone (ECHO rests throughout); from there the output is exact silence where the processor
// kept awake still plays no more than −120 dBFS.
TEST (ProcessorRest, RestCutsOnlyWhatLiesBelowHearing)
{
    struct Scene
    {
        const char* name;
        bool vaiven;
        float echoSend;
    };
    for (const auto& scene : { Scene { "SPACE and ECHO", false, 0.3f }, Scene { "VAIVEN on", true, 0.3f },
                               Scene { "SPACE alone", false, 0.0f } })
    {
        SCOPED_TRACE (scene.name);
        auto resting = makeScene (true, scene.vaiven, scene.echoSend);
        auto awake = makeScene (false, scene.vaiven, scene.echoSend);
        EXPECT_TRUE (rests (*resting)) << "nothing has sounded yet";
        Heard r, a;
        resting->strike (0, 1.0f);
        awake->strike (0, 1.0f);
        r.block (*resting);
        a.block (*awake);
        EXPECT_FALSE (rests (*resting));
        ASSERT_TRUE (renderUntilRest (*resting, { { resting.get(), &r }, { awake.get(), &a } }));
        const size_t restFrom = r.samples.size();
        for (int b = 0; b < blocksPerSecond; ++b)
        {
            r.block (*resting);
            a.block (*awake);
        }

        // The effects come to rest one after the other; each lets go of no more than lies below hearing.
        const size_t parted = firstDifference (r, a);
        EXPECT_GT (parted, (size_t) (2 * blockSize * blocksPerSecond)) << "the tail rang for more than a second";
        EXPECT_LT (parted, r.samples.size()) << "the rest let go of a tail below hearing";
        EXPECT_LE (largestDifference (r, a), inaudible);
        EXPECT_LE (a.peakFrom (restFrom), inaudible);
        EXPECT_EQ (r.peakFrom (restFrom + (size_t) (blockSize * blocksPerSecond)), 0.0f) << "silence at rest";
        EXPECT_TRUE (rests (*resting));
    }
}

// Whatever wakes it, the first sound after a rest is exactly the sound of a processor that was never
// struck and rendered every silent block in between, and within −120 dBFS of one kept awake.
TEST (ProcessorRest, WhatWakesItSoundsAsFromSilence)
{
    struct Wake
    {
        const char* name;
        std::function<void (VelkMorvastProcessor&, juce::MidiBuffer&)> act;
    };
    const Wake wakes[] {
        { "a strike from the window", [] (VelkMorvastProcessor& p, juce::MidiBuffer&) { p.strike (0, 0.8f); } },
        { "a note from MIDI in the middle of a block",
          [] (VelkMorvastProcessor&, juce::MidiBuffer& midi) { midi.addEvent (juce::MidiMessage::noteOn (1, 36, 0.8f), 100); } },
        { "PLAY over the pattern", [] (VelkMorvastProcessor& p, juce::MidiBuffer&) { p.setPlaying (true); } },
        { "an audition", [] (VelkMorvastProcessor& p, juce::MidiBuffer&) { p.audition (getFactoryParts()[5].part, 0, 0, 0.8f); } },
    };
    for (const auto& wake : wakes)
    {
        SCOPED_TRACE (wake.name);
        auto resting = makeScene (true), awake = makeScene (false), unstruck = makeScene (false);
        Heard r, a, u;
        resting->strike (0, 1.0f);
        awake->strike (0, 1.0f);
        const std::vector<std::pair<VelkMorvastProcessor*, Heard*>> all { { resting.get(), &r }, { awake.get(), &a },
                                                                         { unstruck.get(), &u } };
        for (auto& [p, heard] : all)
            heard->block (*p);
        ASSERT_TRUE (renderUntilRest (*resting, all));
        ASSERT_GT (r.samples.size(), (size_t) (2 * blockSize * blocksPerSecond)) << "the strike rang";
        for (int b = 0; b < blocksPerSecond / 2; ++b)
            for (auto& [p, heard] : all)
                heard->block (*p);

        const size_t from = r.samples.size();
        for (auto& [p, heard] : all)
        {
            juce::MidiBuffer midi;
            wake.act (*p, midi);
            heard->block (*p, midi);
            for (int b = 0; b < blocksPerSecond; ++b)
                heard->block (*p);
        }
        EXPECT_GT (r.peakFrom (from), 0.05f) << "it sounds";
        EXPECT_EQ (firstDifference (r, u, from), r.samples.size());
        EXPECT_LE (largestDifference (r, a, from), inaudible);
    }
}

// SPACE switched off holds its tail; the rest that follows does not take it, and SPACE switched on again
// plays it on as the processor kept awake does.
TEST (ProcessorRest, ATailHeldWhileSpaceWasOffPlaysOnWhenItReturns)
{
    auto resting = makeScene (true), awake = makeScene (false);
    Heard r, a;
    resting->strike (0, 1.0f);
    awake->strike (0, 1.0f);
    const std::vector<std::pair<VelkMorvastProcessor*, Heard*>> both { { resting.get(), &r }, { awake.get(), &a } };
    for (int b = 0; b < blocksPerSecond / 5; ++b)
        for (auto& [p, heard] : both)
            heard->block (*p);
    for (auto& [p, heard] : both)
        p->parameter (spaceOn).setValueNotifyingHost (0.0f);
    ASSERT_TRUE (renderUntilRest (*resting, both, false));
    EXPECT_FALSE (inside (*resting).engineA.space.isResting());

    const size_t from = r.samples.size();
    for (auto& [p, heard] : both)
    {
        p->parameter (spaceOn).setValueNotifyingHost (1.0f);
        for (int b = 0; b < blocksPerSecond; ++b)
            heard->block (*p);
    }
    EXPECT_GT (r.peakFrom (from), 1.0e-3f) << "the held tail is heard";
    EXPECT_LE (largestDifference (r, a, from), inaudible);
}

// Every factory preset plays sample for sample as it did before resting existed: from the window's first
// silent seconds through a bar of its pattern (or a note, for the one-pad builds); its tail after
// PLAY stops differs by no more than what lies below hearing.
TEST (ProcessorRest, EveryFactoryPresetPlaysAsBefore)
{
    const auto& presets = getFactoryPresets();
    for (int index = 0; index < (int) presets.size(); ++index)
    {
        SCOPED_TRACE (presets[(size_t) index].name);
        bool hasPattern = false;
        for (int row = 0; row < Pattern::numRows; ++row)
            for (int s = 0; s < Pattern::numSteps; ++s)
                hasPattern = hasPattern || presets[(size_t) index].pattern.velocity[row][s] > 0.0f;

        Heard heard[2];
        size_t played = 0;
        for (int awake = 0; awake < 2; ++awake)
        {
            auto p = velk::test::makeProcessor();
            p->prepareToPlay (rate, blockSize);
            p->loadFactoryPreset (index);
            if (awake == 1)
                keepAwake (*p);
            for (int b = 0; b < blocksPerSecond; ++b)
                heard[awake].block (*p);
            p->setPlaying (true);
            juce::MidiBuffer note;
            if (! hasPattern)
                note.addEvent (juce::MidiMessage::noteOn (1, 60, 0.9f), 0);
            heard[awake].block (*p, note);
            const int bar = (int) std::ceil (4.0 * 60.0 / p->rawValue (tempo) * blocksPerSecond);
            for (int b = 1; b < bar; ++b)
                heard[awake].block (*p);
            played = heard[awake].samples.size();
            p->setPlaying (false);
            for (int b = 0; b < blocksPerSecond; ++b)
                heard[awake].block (*p);
        }
        EXPECT_GE (firstDifference (heard[0], heard[1]), played);
        EXPECT_LE (largestDifference (heard[0], heard[1]), inaudible);
    }
}
