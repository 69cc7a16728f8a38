#pragma once

// A host's transport over a tempo map in 4/4 that changes from 120 to 90 BPM at bar 3 (quarter note 8),
// run in blocks as a host runs them: played through the change, relocated back across it, played through
// it again, relocated forward past it, stopped. With the pattern's 1/16 steps it gives where each strike
// belongs on the host's clock; and the plug-in with every 1/16 step of pad 1 set, struck bare, so each
// strike is heard alone.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "support/ProcessorFixture.h"

namespace velk::test
{

struct TempoMap
{
    static constexpr double changeAt = 8.0;   // quarter notes: the start of bar 3
    double sampleRate = 48000.0;

    double changeFrame() const { return changeAt * sampleRate * 60.0 / 120.0; }
    double bpmAt (double frame) const { return frame < changeFrame() ? 120.0 : 90.0; }
    double quarterNotesAt (double frame) const
    {
        return frame < changeFrame() ? frame / (sampleRate * 60.0 / 120.0)
                                     : changeAt + (frame - changeFrame()) / (sampleRate * 60.0 / 90.0);
    }
    double frameOf (double quarterNotes) const
    {
        return quarterNotes < changeAt ? quarterNotes * sampleRate * 60.0 / 120.0
                                       : changeFrame() + (quarterNotes - changeAt) * sampleRate * 60.0 / 90.0;
    }
};

// One block as the host sees it at the block's start: its sample time, the bar from 0, the beat in the
// bar as the 32-bit float hosts send, and whether a host that speaks only at changes speaks here.
struct HostBlockOnMap
{
    long long frame = 0;
    bool rolling = false;
    double bpm = 120.0;
    double quarterNotes = 0.0;
    long long bar = 0;
    float barBeat = 0.0f;
    bool changed = false;
};

// Relocations land on block starts, so the tempo change always falls between two blocks, as it does
// for a host whose tempo changes at a cycle.
inline std::vector<HostBlockOnMap> tempoMapSession (const TempoMap& map, int blockSize)
{
    std::vector<HostBlockOnMap> blocks;
    long long frame = 0;
    bool rolling = false;
    bool located = true;
    double lastBpm = -1.0;
    bool lastRolling = false;

    const auto add = [&]
    {
        HostBlockOnMap b;
        b.frame = frame;
        b.rolling = rolling;
        b.bpm = map.bpmAt ((double) frame);
        b.quarterNotes = map.quarterNotesAt ((double) frame);
        b.bar = (long long) std::floor (b.quarterNotes / 4.0 + 1.0e-9);
        b.barBeat = (float) (b.quarterNotes - (double) b.bar * 4.0);
        b.changed = located || b.bpm != lastBpm || rolling != lastRolling;
        blocks.push_back (b);
        located = false;
        lastBpm = b.bpm;
        lastRolling = rolling;
        if (rolling)
            frame += blockSize;
    };
    const auto locate = [&] (double quarterNotes)
    {
        frame = (long long) std::floor (map.frameOf (quarterNotes) / blockSize) * blockSize;
        located = true;
    };
    const auto rollUntil = [&] (double quarterNotes)
    {
        rolling = true;
        while (map.quarterNotesAt ((double) frame) < quarterNotes)
            add();
    };

    for (int i = 0; i < 4; ++i)
        add();
    rollUntil (12.1);   // through the change
    locate (5.4);       // back across it
    rollUntil (10.6);   // through it again
    locate (15.3);      // forward past it
    rollUntil (19.1);
    rolling = false;
    for (int i = 0; i < 30; ++i)
        add();
    return blocks;
}

// The output sample at which each 1/16 step falls on the host's clock, exactly.
inline std::vector<double> stepSamples (const TempoMap& map, const std::vector<HostBlockOnMap>& blocks, int blockSize)
{
    std::vector<double> at;
    for (size_t b = 0; b < blocks.size(); ++b)
    {
        if (! blocks[b].rolling)
            continue;
        const double start = blocks[b].quarterNotes;
        const double end = map.quarterNotesAt ((double) (blocks[b].frame + blockSize));
        for (double s = std::ceil (start * 4.0 - 1.0e-9); s * 0.25 < end - 1.0e-9; ++s)
            at.push_back ((double) b * blockSize + map.frameOf (s * 0.25) - (double) blocks[b].frame);
    }
    return at;
}

// Where each strike begins: the first sound after 1,500 samples or more of silence.
inline std::vector<long> onsets (const std::vector<float>& x)
{
    std::vector<long> at;
    long lastSound = -100000;
    for (size_t i = 0; i < x.size(); ++i)
        if (std::abs (x[i]) > 1.0e-6f)
        {
            if ((long) i - lastSound > 1500)
                at.push_back ((long) i);
            lastSound = (long) i;
        }
    return at;
}

// Every step struck once, within one 64-sample sub-block of its sample, and nothing else struck.
inline void expectEveryStepOnce (const std::vector<double>& steps, const std::vector<long>& heard)
{
    for (size_t i = 1; i < steps.size(); ++i)
        ASSERT_GT (steps[i] - steps[i - 1], 1600.0) << "steps too close to be told apart";
    for (const double t : steps)
    {
        int near = 0;
        for (const long h : heard)
            near += std::abs ((double) h - t) <= 64.0 ? 1 : 0;
        EXPECT_EQ (near, 1) << "step at sample " << t;
    }
    EXPECT_EQ (heard.size(), steps.size()) << "strikes heard against steps played";
}

// Pad 1 plays every 1/16 with its bare striker (heard for a few hundred samples, then silence); every
// other parameter at its default, no effects; prepared at the given rate and block size.
inline std::unique_ptr<VelkMorvastProcessor> stepMachine (juce::AudioProcessor::WrapperType wrapper, double sampleRate,
                                                          int blockSize)
{
    using namespace velk::morvast;
    auto p = makeProcessor (wrapper);
    const auto setPlain = [&p] (int index, float plain)
    {
        p->parameter (index).setValueNotifyingHost (p->parameter (index).convertTo0to1 (plain));
    };
    for (auto* param : inside (*p).params)
        param->setValueNotifyingHost (param->getDefaultValue());
    setPlain (padIndex (0, striker), 0.0f);   // HIT
    setPlain (padIndex (0, aOn), 0.0f);
    setPlain (padIndex (0, level), 1.0f);
    setPlain (spaceOn, 0.0f);
    setPlain (echoOn, 0.0f);
    setPlain (seqOn, 1.0f);
    setPlain (seqRate, 1.0f);   // 1/16
    setPlain (swing, 0.0f);
    inside (*p).score.pattern = Pattern();
    for (int s = 0; s < Pattern::numSteps; ++s)
        inside (*p).score.pattern.velocity[0][s] = 1.0f;
    inside (*p).scoreChanged();
    p->setRateAndBufferSizeDetails (sampleRate, blockSize);   // as every wrapper does before preparing
    p->prepareToPlay (sampleRate, blockSize);
    return p;
}

} // namespace velk::test
