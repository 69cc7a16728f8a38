// Pattern steps that fall exactly on the engine's 64-sample sub-block grid, rendered through the real
// processor on a host's clock and on the standalone clock: each strike starts in the sub-block that holds
// its step, never one sub-block early, however the position's arithmetic rounded.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/ProcessorFixture.h"
#include "support/TempoMapSession.h"

using namespace velk::morvast;
using velk::test::FakePlayHead;
using velk::test::makeProcessor;
using velk::test::onsets;

namespace
{
constexpr double sampleRate = 48000.0;
// A 1/16 at 112.5 BPM is 6,400 samples, 100 sub-blocks: every step lies on a sub-block boundary, and
// neither the tempo's beats per sample nor a host's quarter-note position is exact in binary.
constexpr double bpm = 112.5;
constexpr long stepSamples = 6400;
constexpr int steps = 24;

void setPlain (VelkMorvastProcessor& p, int index, float plain)
{
    p.parameter (index).setValueNotifyingHost (p.parameter (index).convertTo0to1 (plain));
}

// Pad 1 strikes every 1/16 with its bare striker (heard for a few hundred samples, then silence).
std::unique_ptr<VelkMorvastProcessor> stepMachine (juce::AudioProcessor::WrapperType wrapper, int blockSize)
{
    return velk::test::stepMachine (wrapper, sampleRate, blockSize);
}

// Renders `samples` samples in blocks of `blockSize`; `beforeBlock` is told each block's first sample.
template <typename BeforeBlock>
std::vector<float> renderLeft (VelkMorvastProcessor& p, int blockSize, long samples, BeforeBlock beforeBlock)
{
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (long at = 0; at < samples; at += blockSize)
    {
        beforeBlock (at);
        buffer.clear();
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }
    return out;
}
} // namespace

// A host that rolls from a sample time and gives the quarter-note position of every block's start as a
// host computes it, from its sample time and tempo. The start times are whole sub-blocks, so every step
// is a sub-block's first sample whatever the block size.
TEST (PatternGrid, StepsOnSubBlockBoundariesStartInTheirOwnSubBlockOnAHostClock)
{
    for (const int blockSize : { 64, 256, 512 })
        for (const long hostStart : { 0L, 64L * 7, 6400L * 5 - 64 * 3, 6400L * 37 + 64 * 11, 48000L * 3600 })
        {
            SCOPED_TRACE ("block " + std::to_string (blockSize) + ", host start " + std::to_string (hostStart));
            auto p = stepMachine (juce::AudioProcessor::wrapperType_VST3, blockSize);
            FakePlayHead head;
            head.info.setBpm (bpm);
            head.info.setIsPlaying (true);
            p->setPlayHead (&head);

            const long length = steps * stepSamples;
            const auto out = renderLeft (*p, blockSize, length, [&] (long at) {
                const long frame = hostStart + at;
                head.info.setTimeInSamples (frame);
                head.info.setPpqPosition ((double) frame * bpm / (60.0 * sampleRate));
            });
            p->setPlayHead (nullptr);

            std::vector<long> expected;
            for (long s = (hostStart + stepSamples - 1) / stepSamples; s * stepSamples < hostStart + length; ++s)
                expected.push_back (s * stepSamples - hostStart);
            EXPECT_EQ (onsets (out), expected);
        }
}

// The standalone clock carries its position from block to block by adding each block's beats; the sum
// rounds too, and its steps must land as exactly as the host's.
TEST (PatternGrid, StepsOnSubBlockBoundariesStartInTheirOwnSubBlockOnTheStandaloneClock)
{
    for (const int blockSize : { 64, 256, 512 })
        for (const int idleBlocks : { 0, 3 })
        {
            SCOPED_TRACE ("block " + std::to_string (blockSize) + ", idle blocks " + std::to_string (idleBlocks));
            auto p = stepMachine (juce::AudioProcessor::wrapperType_Standalone, blockSize);

            // TEMPO is stored through its knob's travel, which holds some tempos exactly and others a
            // hair off; the first of the tempos whose 1/16 is a whole number of sub-blocks that it
            // holds exactly (112.5 BPM is 100 sub-blocks, 125 BPM 90, 150 BPM 75, ...).
            long subBlocks = 0;
            for (const long k : { 100L, 90L, 75L, 120L, 125L, 80L, 60L, 144L, 150L, 180L, 200L, 225L, 250L })
            {
                setPlain (*p, tempo, (float) (11250.0 / (double) k));
                if ((double) p->rawValue (tempo) == 11250.0 / (double) k)
                {
                    subBlocks = k;
                    break;
                }
            }
            ASSERT_GT (subBlocks, 0) << "no tempo on the grid is held exactly";
            const long step = subBlocks * 64;

            velk::test::render (*p, idleBlocks, blockSize);   // a stopped clock before PLAY changes nothing
            p->setPlaying (true);

            const long length = steps * step;
            const auto out = renderLeft (*p, blockSize, length, [] (long) {});

            std::vector<long> expected;
            for (long s = 0; s < steps; ++s)
                expected.push_back (s * step);
            EXPECT_EQ (onsets (out), expected) << "1/16 of " << subBlocks << " sub-blocks";
        }
}
