// The pattern on a host's clock, whichever way the host hands on its position: rendered through the
// real processor against fake play heads that speak as the plug-in wrappers pass real hosts on.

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
constexpr int blockSize = 512;
constexpr double stepBeats = 0.25;   // 1/16

// What the host's transport does over one block.
struct HostBlock
{
    bool rolling = false;
    double bpm = 120.0;
    double beat = 0.0;     // quarter notes at the block's start
    juce::int64 frame = 0; // the host's sample time at the block's start
    bool changed = false;  // a host that speaks only at changes sends a position in this block
};

// A session: stopped, a start at 120 BPM, a change to 150 BPM at beat 4, a relocation into the middle
// of bar 6 (after the change), one back to bar 1 (before it), a stop.
std::vector<HostBlock> session()
{
    std::vector<HostBlock> blocks;
    double tempoChangeBeat = -1.0;
    // The host's sample time of a quarter-note position on its tempo map.
    const auto frameOf = [&] (double beat)
    {
        if (tempoChangeBeat < 0.0 || beat <= tempoChangeBeat)
            return (juce::int64) std::llround (beat * 24000.0);
        return (juce::int64) std::llround (tempoChangeBeat * 24000.0 + (beat - tempoChangeBeat) * 19200.0);
    };

    HostBlock now;
    const auto add = [&] (bool changed)
    {
        now.changed = changed;
        blocks.push_back (now);
        if (now.rolling)
        {
            now.beat += blockSize * now.bpm / 60.0 / sampleRate;
            now.frame += blockSize;
        }
    };

    for (int i = 0; i < 4; ++i)
        add (i == 0);

    now.rolling = true;
    add (true);
    while (now.beat < 4.0)
        add (false);

    tempoChangeBeat = now.beat;
    now.bpm = 150.0;
    add (true);
    while (now.beat < 10.1)   // the last strike before the jump well apart from the one after it
        add (false);

    now.beat = 21.5;
    now.frame = frameOf (now.beat);
    add (true);
    while (now.beat < 24.2)
        add (false);

    now.beat = 1.0;
    now.bpm = 120.0;
    now.frame = frameOf (now.beat);
    add (true);
    while (now.beat < 3.6)
        add (false);

    now.rolling = false;
    add (true);
    for (int i = 0; i < 30; ++i)
        add (false);
    return blocks;
}

// The output sample at which each step falls, exactly.
std::vector<double> stepTimes (const std::vector<HostBlock>& blocks)
{
    std::vector<double> times;
    for (size_t b = 0; b < blocks.size(); ++b)
    {
        const auto& block = blocks[b];
        if (! block.rolling)
            continue;
        const double beatsPerSample = block.bpm / 60.0 / sampleRate;
        const double end = block.beat + blockSize * beatsPerSample;
        for (double s = std::ceil (block.beat / stepBeats - 1.0e-9); s * stepBeats < end - 1.0e-9; ++s)
            times.push_back ((double) b * blockSize + (s * stepBeats - block.beat) / beatsPerSample);
    }
    return times;
}

// How a wrapper passes the host's transport on to the processor.
struct Speaker
{
    const char* name;
    juce::AudioProcessor::WrapperType wrapper;
    bool everyBlock;    // a position in every block, or only in blocks where the transport changed
    bool quarterNotes;  // the position holds the quarter-note beat
};

// The play head as the wrapper fills it. The LV2 wrapper of the framework sets the tempo, the time
// signature, "playing" (the host's speed is not zero), the bar count and the sample time from a
// `time:Position`, and the quarter-note position only from a `time:beat`; the beat in the bar is dropped.
// The VST3 wrapper fills everything in every block.
void speak (FakePlayHead& head, const Speaker& speaker, const HostBlock& block)
{
    head.answers = speaker.everyBlock || block.changed;
    head.info = {};
    head.info.setBpm (block.bpm);
    head.info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
    head.info.setIsPlaying (block.rolling);
    head.info.setBarCount ((juce::int64) std::floor (block.beat / 4.0 + 1.0e-9));
    head.info.setTimeInSamples (block.frame);
    head.info.setTimeInSeconds ((double) block.frame / sampleRate);
    if (speaker.quarterNotes)
        head.info.setPpqPosition (block.beat);
    if (speaker.wrapper == juce::AudioProcessor::wrapperType_VST3)
        head.info.setPpqPositionOfLastBarStart (std::floor (block.beat / 4.0 + 1.0e-9) * 4.0);
}

std::unique_ptr<VelkMorvastProcessor> stepMachine (juce::AudioProcessor::WrapperType wrapper)
{
    return velk::test::stepMachine (wrapper, sampleRate, blockSize);
}

// Plays the host's blocks through the processor, its play head filled before each block as `speak`
// says; what the left channel sounded.
template <typename Blocks, typename Speak>
std::vector<float> playThrough (VelkMorvastProcessor& p, const Blocks& blocks, Speak speak)
{
    FakePlayHead head;
    p.setPlayHead (&head);
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (const auto& block : blocks)
    {
        speak (head, block);
        buffer.clear();
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }
    p.setPlayHead (nullptr);
    return out;
}
} // namespace

TEST (HostClock, EveryStepSoundsOnceOnTheHostsBeatHoweverTheHostSpeaks)
{
    const auto blocks = session();
    const auto expected = stepTimes (blocks);
    ASSERT_GT (expected.size(), 50u);

    const Speaker speakers[] = {
        { "LV2, a position in every block with bar and beat in bar", juce::AudioProcessor::wrapperType_LV2, true, false },
        { "LV2, a position only at changes with bar and beat in bar", juce::AudioProcessor::wrapperType_LV2, false, false },
        { "LV2, a quarter-note position only at changes", juce::AudioProcessor::wrapperType_LV2, false, true },
        { "VST3, every block", juce::AudioProcessor::wrapperType_VST3, true, true },
    };

    for (const auto& speaker : speakers)
    {
        SCOPED_TRACE (speaker.name);
        auto p = stepMachine (speaker.wrapper);
        const auto out = playThrough (*p, blocks, [&] (FakePlayHead& head, const HostBlock& block) { speak (head, speaker, block); });

        // Each strike starts at the start of the 64-sample sub-block that holds its step.
        const auto heard = onsets (out);
        size_t matched = 0;
        for (const double t : expected)
        {
            int near = 0;
            for (const long h : heard)
                near += (double) h <= t + 1.0e-6 && (double) h > t - 64.0 ? 1 : 0;
            EXPECT_EQ (near, 1) << "step at sample " << t;
            matched += near == 1 ? 1 : 0;
        }
        EXPECT_EQ (heard.size(), expected.size()) << "strikes heard against steps played";
        EXPECT_EQ (matched, expected.size());
    }
}

TEST (HostClock, AnLv2HostThatNeverSentAPositionOrSentAnAbsurdOneIsAStoppedClock)
{
    auto p = stepMachine (juce::AudioProcessor::wrapperType_LV2);
    FakePlayHead head;
    p->setPlayHead (&head);

    head.answers = false;
    for (int i = 0; i < 3; ++i)
    {
        const auto t = inside (*p).readTransport (blockSize);
        EXPECT_TRUE (t.hostSync);
        EXPECT_FALSE (t.playing);
        EXPECT_EQ (t.bpm, 120.0);
        EXPECT_EQ (t.ppqPosition, 0.0);
    }

    // Rolling at bar 3, then a position whose tempo is no number: stopped at 120 until a usable one.
    head.answers = true;
    head.info = {};
    head.info.setBpm (90.0);
    head.info.setIsPlaying (true);
    head.info.setBarCount (2);
    auto t = inside (*p).readTransport (blockSize);
    EXPECT_TRUE (t.playing);
    EXPECT_EQ (t.ppqPosition, 8.0);
    EXPECT_EQ (t.bpm, 90.0);
    head.answers = false;
    t = inside (*p).readTransport (blockSize);
    EXPECT_NEAR (t.ppqPosition, 8.0 + blockSize * 1.5 / sampleRate, 1.0e-9);

    for (const double bad : { std::nan (""), HUGE_VAL, 1.0e9 })
    {
        head.answers = true;
        head.info.setBpm (bad);
        t = inside (*p).readTransport (blockSize);
        EXPECT_FALSE (t.playing);
        EXPECT_EQ (t.bpm, 120.0);
        EXPECT_EQ (t.ppqPosition, 0.0);
        head.answers = false;
        t = inside (*p).readTransport (blockSize);
        EXPECT_FALSE (t.playing) << "a block without a position after an absurd one";
    }
    p->setPlayHead (nullptr);
}

// A tempo map that changes at bar 3, with the LV2 wrapper's position from a host that sends the bar and
// the beat in the bar (Ardour, jalv): the bar's start plus the beat in the bar, which comes as a 32-bit
// float. The VST3 wrapper's exact quarter notes in every block beside it.
TEST (HostClock, AcrossATempoChangeEveryStepSoundsOnceOnTheHostsBeatWhereverTheHostLocates)
{
    const velk::test::TempoMap map;
    const auto blocks = velk::test::tempoMapSession (map, blockSize);
    const auto expected = velk::test::stepSamples (map, blocks, blockSize);
    ASSERT_GT (expected.size(), 40u);

    const Speaker speakers[] = {
        { "LV2, bar and beat in bar in every block", juce::AudioProcessor::wrapperType_LV2, true, false },
        { "LV2, bar and beat in bar only at changes", juce::AudioProcessor::wrapperType_LV2, false, false },
        { "VST3, every block", juce::AudioProcessor::wrapperType_VST3, true, true },
    };
    for (const auto& speaker : speakers)
    {
        SCOPED_TRACE (speaker.name);
        auto p = stepMachine (speaker.wrapper);
        const auto out = playThrough (*p, blocks, [&] (FakePlayHead& head, const auto& block) {
            head.answers = speaker.everyBlock || block.changed;
            head.info = {};
            head.info.setBpm (block.bpm);
            head.info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
            head.info.setIsPlaying (block.rolling);
            head.info.setBarCount (block.bar);
            head.info.setTimeInSamples (block.frame);
            head.info.setTimeInSeconds ((double) block.frame / sampleRate);
            head.info.setPpqPositionOfLastBarStart ((double) block.bar * 4.0);
            head.info.setPpqPosition (speaker.quarterNotes ? block.quarterNotes
                                                           : (double) block.bar * 4.0 + (double) block.barBeat);
        });
        velk::test::expectEveryStepOnce (expected, onsets (out));
    }
}

// A host that sends its position in every block gives the beat in the bar as a 32-bit float, a hair off
// the position the last block ended at, either way. A position set back by that hair would judge a step
// on the boundary in both blocks and strike it twice: while the host rolls on, the LV2 position never
// steps back, and stays on the host's.
TEST (HostClock, AHostsRoundingNeverSetsTheLv2PositionBackOverABlockBoundary)
{
    auto p = stepMachine (juce::AudioProcessor::wrapperType_LV2);
    FakePlayHead head;
    p->setPlayHead (&head);

    const double quarterNotesPerBlock = blockSize * 2.0 / sampleRate;   // 120 BPM
    double lastEnd = 0.0;
    int roundedOff = 0;
    for (int b = 0; b < 400; ++b)
    {
        const double exact = b * quarterNotesPerBlock;
        const auto bar = (juce::int64) std::floor (exact / 4.0 + 1.0e-9);
        const double sent = (double) bar * 4.0 + (double) (float) (exact - (double) bar * 4.0);
        roundedOff += sent != exact ? 1 : 0;
        head.answers = true;
        head.info = {};
        head.info.setBpm (120.0);
        head.info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
        head.info.setIsPlaying (true);
        head.info.setBarCount (bar);
        head.info.setTimeInSamples ((juce::int64) b * blockSize);
        head.info.setPpqPositionOfLastBarStart ((double) bar * 4.0);
        head.info.setPpqPosition (sent);

        const auto t = inside (*p).readTransport (blockSize);
        if (b > 0)
        {
            EXPECT_GE (t.ppqPosition, lastEnd - 1.0e-10) << "block " << b;
        }
        EXPECT_NEAR (t.ppqPosition, exact, 1.0e-6) << "block " << b;
        lastEnd = t.ppqPosition + quarterNotesPerBlock;
    }
    EXPECT_GT (roundedOff, 100);
    p->setPlayHead (nullptr);
}
