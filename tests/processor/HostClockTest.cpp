// The pattern on a host's clock, whichever way the host hands on its position: rendered through the
// real processor against fake play heads that speak as the plug-in wrappers pass real hosts on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/HostRecordings.h"
#include "support/ProcessorFixture.h"
#include "support/TempoMapSession.h"

#include "framework/Lv2HostTime.h"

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

namespace
{
// How a host rounds the position it sends for a block's start. Ardour 7 sends it on its tick grid, 1/1920
// of a quarter note (up to 6.25 samples either way at 120 BPM, 48 kHz); a host may also round the grid
// always up or always down (up to a whole tick), or be a few samples off either way from block to block.
enum class Rounding
{
    nearestTick,
    tickUp,
    tickDown,
    sixSamplesEitherWay
};

double sentPosition (double exact, Rounding rounding, size_t block, double samplesPerQuarterNote)
{
    switch (rounding)
    {
        case Rounding::nearestTick: return std::round (exact * 1920.0) / 1920.0;
        case Rounding::tickUp: return std::ceil (exact * 1920.0) / 1920.0;
        case Rounding::tickDown: return std::floor (exact * 1920.0) / 1920.0;
        case Rounding::sixSamplesEitherWay: return exact + ((block & 1) != 0 ? 6.0 : -6.0) / samplesPerQuarterNote;
    }
    return exact;
}

// One block of a host at one tempo: where it starts on the host's sample clock and whether it rolls.
struct SteadyBlock
{
    long long frame = 0;
    bool rolling = false;
};

// Stopped at the start, a roll from it, a relocation to sample 50,000 (no block's start), a loop back to
// the start, a stop. Each roll ends a little after a step, so no two strikes come too close to be told
// apart.
std::vector<SteadyBlock> steadySession (double bpm, int block)
{
    const double samplesPerQuarterNote = sampleRate * 60.0 / bpm;
    std::vector<SteadyBlock> blocks;
    for (int i = 0; i < 4; ++i)
        blocks.push_back ({ 0, false });
    const auto roll = [&] (long long from, double untilQuarterNote)
    {
        for (long long f = from; (double) f < untilQuarterNote * samplesPerQuarterNote; f += block)
            blocks.push_back ({ f, true });
    };
    roll (0, 6.1);
    roll (50000, 6.35);
    roll (0, 2.6);
    const long long stoppedAt = blocks.back().frame + block;
    for (int i = 0; i < 20; ++i)
        blocks.push_back ({ stoppedAt, false });
    return blocks;
}

// Where, in the rendered output, the pattern's steps (one every stepBeats) strike when the host's blocks
// start at the blocks' frames: every step inside a rolling block, at its exact sample.
template <typename Block>
std::vector<double> stepsInRollingBlocks (const Block* blocks, size_t count, int block, double bpm)
{
    const double samplesPerQuarterNote = sampleRate * 60.0 / bpm;
    std::vector<double> expected;
    for (size_t b = 0; b < count; ++b)
        if (blocks[b].rolling)
        {
            const double from = (double) blocks[b].frame / samplesPerQuarterNote;
            const double to = (double) (blocks[b].frame + block) / samplesPerQuarterNote;
            for (double s = std::ceil (from / stepBeats - 1.0e-9); s * stepBeats < to - 1.0e-9; ++s)
                expected.push_back ((double) b * block + s * stepBeats * samplesPerQuarterNote - (double) blocks[b].frame);
        }
    return expected;
}

// Plays blocks through the processor at the given block size, the play head filled by `speak` before each
// (told the block's index); what the left channel sounded, and in `struck` the sample at which each of
// the pattern's strikes began (the start of its sub-block): two strikes a few samples apart sound as one
// onset, but are two.
template <typename Speak>
std::vector<float> playBlocks (VelkMorvastProcessor& p, size_t count, int block, Speak speak, std::vector<long>& struck)
{
    FakePlayHead head;
    p.setPlayHead (&head);
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, block);
    for (size_t b = 0; b < count; ++b)
    {
        speak (head, b);
        buffer.clear();
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
        const auto& engine = inside (p).engineA;
        for (const auto& hit : engine.patternHitsOfBlock())
            struck.push_back ((long) b * block + hit.offset / Engine::subBlockSize * Engine::subBlockSize);
    }
    p.setPlayHead (nullptr);
    return out;
}

// The play head as each wrapper fills it from a host's quarter-note position: the VST3 one as it comes,
// the LV2 one from the bar and the beat in the bar (a 32-bit float) that Ardour and jalv send.
void speakPosition (FakePlayHead& head, bool lv2, double bpm, long long frame, bool rolling, double quarterNotes)
{
    const auto bar = (juce::int64) std::floor (quarterNotes / 4.0);
    head.answers = true;
    head.info = {};
    head.info.setBpm (bpm);
    head.info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
    head.info.setIsPlaying (rolling);
    head.info.setBarCount (bar);
    head.info.setTimeInSamples (frame);
    head.info.setTimeInSeconds ((double) frame / sampleRate);
    head.info.setPpqPositionOfLastBarStart ((double) bar * 4.0);
    head.info.setPpqPosition (lv2 ? (double) bar * 4.0 + (double) (float) (quarterNotes - (double) bar * 4.0)
                                  : quarterNotes);
}

// Every step struck once, at the start of the 64-sample sub-block that holds it: never a sub-block early
// (a step on a sub-block boundary starts exactly there), never twice, none missing.
void expectEveryStepOnceInItsSubBlock (const std::vector<double>& steps, const std::vector<long>& heard)
{
    for (size_t i = 1; i < steps.size(); ++i)
        ASSERT_GT (steps[i] - steps[i - 1], 1600.0) << "steps too close to be told apart";
    for (const double t : steps)
    {
        int near = 0;
        for (const long h : heard)
            near += (double) h <= t + 1.0e-6 && (double) h > t - 64.0 ? 1 : 0;
        EXPECT_EQ (near, 1) << "step at sample " << t;
    }
    EXPECT_EQ (heard.size(), steps.size()) << "strikes heard against steps played";
}
} // namespace

// Ardour hands every block a position rounded to its tick grid. At tempos whose steps fall on block and
// sub-block boundaries (112.5 BPM: a 1/16 is 6,400 samples; 125 BPM: 5,760; 120 BPM: every beat is 375
// sub-blocks), a block start rounded up judged a step on the boundary into both blocks, or one on a
// sub-block boundary into the sub-block before it. Rolling on, the pattern keeps its own time; relocated
// or looped, it follows the host at once.
TEST (HostClock, AHostsRoundedPositionsStrikeEveryStepOnceInItsOwnSubBlock)
{
    const std::pair<Rounding, const char*> roundings[] = { { Rounding::nearestTick, "nearest tick" },
                                                           { Rounding::tickUp, "tick up" },
                                                           { Rounding::tickDown, "tick down" },
                                                           { Rounding::sixSamplesEitherWay, "6 samples either way" } };
    for (const double bpm : { 112.5, 120.0, 125.0 })
        for (const int block : { 128, 256, 512 })
            for (const bool lv2 : { false, true })
                for (const auto& [roundingOf, roundingName] : roundings)
                {
                    const Rounding rounding = roundingOf;   // a lambda below takes it (clang captures no binding)
                    SCOPED_TRACE (std::to_string (bpm) + " BPM, block " + std::to_string (block) + ", "
                                  + (lv2 ? "LV2" : "VST3") + ", " + roundingName);
                    const double samplesPerQuarterNote = sampleRate * 60.0 / bpm;
                    const auto blocks = steadySession (bpm, block);

                    const auto expected = stepsInRollingBlocks (blocks.data(), blocks.size(), block, bpm);
                    ASSERT_GT (expected.size(), 40u);

                    auto p = velk::test::stepMachine (lv2 ? juce::AudioProcessor::wrapperType_LV2
                                                          : juce::AudioProcessor::wrapperType_VST3,
                                                      sampleRate, block);
                    std::vector<long> struck;
                    const auto out = playBlocks (*p, blocks.size(), block, [&] (FakePlayHead& head, size_t b) {
                        const double exact = (double) blocks[b].frame / samplesPerQuarterNote;
                        speakPosition (head, lv2, bpm, blocks[b].frame, blocks[b].rolling,
                                       sentPosition (exact, rounding, b, samplesPerQuarterNote));
                    }, struck);
                    expectEveryStepOnceInItsSubBlock (expected, struck);
                    expectEveryStepOnceInItsSubBlock (expected, onsets (out));
                }
}

namespace
{
// What Ardour 7.3 sent an LV2 plug-in at 112.5 BPM, 48 kHz, 512-sample blocks (logged in the host): stopped
// at the start, a roll from it, then a relocation to sample 50,000 (a stopped block at the new place, then
// rolling). Ardour rounds each block's position to 1/1920 of a quarter note: here 0, -5.33, +2.67,
// -2.67 and +5.33 samples, over and over. Its VST3 position is the same, as a double.
struct ArdourBlock
{
    long long frame;
    long long bar;
    float barBeat;
    bool rolling;
};

const ArdourBlock ardourAt112_5[] = {
{ 0, 0, 0.0f, false }, { 0, 0, 0.0f, true }, { 512, 0, 0.0197916683f, true }, { 1024, 0, 0.0401041694f, true },
    { 1536, 0, 0.0598958358f, true }, { 2048, 0, 0.0802083388f, true }, { 2560, 0, 0.100000009f, true }, { 3072, 0, 0.119791672f, true },
    { 3584, 0, 0.140104175f, true }, { 4096, 0, 0.159895837f, true }, { 4608, 0, 0.18020834f, true }, { 5120, 0, 0.200000018f, true },
    { 5632, 0, 0.219791681f, true }, { 6144, 0, 0.240104184f, true }, { 6656, 0, 0.259895861f, true }, { 7168, 0, 0.280208349f, true },
    { 7680, 0, 0.300000012f, true }, { 8192, 0, 0.319791675f, true }, { 8704, 0, 0.340104192f, true }, { 9216, 0, 0.359895855f, true },
    { 9728, 0, 0.380208343f, true }, { 10240, 0, 0.400000036f, true }, { 10752, 0, 0.419791698f, true }, { 11264, 0, 0.440104187f, true },
    { 11776, 0, 0.459895849f, true }, { 12288, 0, 0.480208367f, true }, { 12800, 0, 0.5f, true }, { 13312, 0, 0.519791722f, true },
    { 13824, 0, 0.54010421f, true }, { 14336, 0, 0.559895873f, true }, { 14848, 0, 0.580208361f, true }, { 15360, 0, 0.600000024f, true },
    { 15872, 0, 0.619791687f, true }, { 16384, 0, 0.640104175f, true }, { 16896, 0, 0.659895897f, true }, { 17408, 0, 0.680208385f, true },
    { 17920, 0, 0.700000048f, true }, { 18432, 0, 0.71979171f, true }, { 18944, 0, 0.740104198f, true }, { 19456, 0, 0.759895861f, true },
    { 19968, 0, 0.780208349f, true }, { 20480, 0, 0.800000072f, true }, { 20992, 0, 0.819791734f, true }, { 21504, 0, 0.840104222f, true },
    { 22016, 0, 0.859895885f, true }, { 22528, 0, 0.880208373f, true }, { 23040, 0, 0.900000036f, true }, { 23552, 0, 0.919791698f, true },
    { 24064, 0, 0.940104187f, true }, { 24576, 0, 0.959895909f, true }, { 25088, 0, 0.980208397f, true }, { 25600, 0, 1.0f, true },
    { 26112, 0, 1.01979172f, true }, { 26624, 0, 1.04010415f, true }, { 27136, 0, 1.05989587f, true }, { 50000, 0, 1.953125f, false },
    { 50000, 0, 1.953125f, true }, { 50512, 0, 1.97291672f, true }, { 51024, 0, 1.99322915f, true }, { 51536, 0, 2.01302075f, true },
    { 52048, 0, 2.0333333f, true }, { 52560, 0, 2.0531249f, true }, { 53072, 0, 2.07291675f, true }, { 53584, 0, 2.09322929f, true },
    { 54096, 0, 2.1130209f, true }, { 54608, 0, 2.13333344f, true }, { 55120, 0, 2.15312505f, true }, { 55632, 0, 2.17291665f, true },
    { 56144, 0, 2.1932292f, true }, { 56656, 0, 2.2130208f, true }, { 57168, 0, 2.23333335f, true }, { 57680, 0, 2.25312495f, true },
    { 58192, 0, 2.27291679f, true }, { 58704, 0, 2.2932291f, true }, { 59216, 0, 2.31302094f, true }, { 59728, 0, 2.33333325f, true },
    { 60240, 0, 2.3531251f, true }, { 60752, 0, 2.3729167f, true }, { 61264, 0, 2.39322925f, true }, { 61776, 0, 2.41302085f, true },
    { 62288, 0, 2.4333334f, true }, { 62800, 0, 2.453125f, true }, { 63312, 0, 2.4729166f, true },
};
} // namespace

// Ardour's own positions, played back through both wrappers' paths: every step once, in its own
// sub-block (every other 1/16 here is a block's start, the rest a sub-block's).
TEST (HostClock, ArdoursRecordedPositionsStrikeEveryStepOnceInItsOwnSubBlock)
{
    const double bpm = 112.5;
    const size_t count = std::size (ardourAt112_5);

    const auto expected = stepsInRollingBlocks (ardourAt112_5, count, blockSize, bpm);
    ASSERT_GE (expected.size(), 7u);

    for (const bool lv2 : { true, false })
    {
        SCOPED_TRACE (lv2 ? "LV2" : "VST3");
        auto p = stepMachine (lv2 ? juce::AudioProcessor::wrapperType_LV2 : juce::AudioProcessor::wrapperType_VST3);
        std::vector<long> struck;
        const auto out = playBlocks (*p, count, blockSize, [&] (FakePlayHead& head, size_t b) {
            const auto& a = ardourAt112_5[b];
            speakPosition (head, lv2, bpm, a.frame, a.rolling, (double) a.bar * 4.0 + (double) a.barBeat);
        }, struck);
        expectEveryStepOnceInItsSubBlock (expected, struck);
        expectEveryStepOnceInItsSubBlock (expected, onsets (out));
    }
}

namespace
{
// The starts of blocks played back to back from `from` until `until` (host samples).
std::vector<long long> blockFrames (long long from, long long until)
{
    std::vector<long long> frames;
    for (long long f = from; f < until; f += blockSize)
        frames.push_back (f);
    return frames;
}

// Where, in the rendered output, a pattern with a step on every 6,000th host sample (a sixteenth at
// 120 BPM and 48 kHz) strikes when the blocks start at `frames`.
std::vector<double> stepsEvery6000 (const std::vector<long long>& frames)
{
    std::vector<double> expected;
    for (size_t b = 0; b < frames.size(); ++b)
        for (long long s = (frames[b] + 5999) / 6000 * 6000; s < frames[b] + blockSize; s += 6000)
            expected.push_back ((double) b * blockSize + (double) (s - frames[b]));
    return expected;
}
} // namespace

// After a relocation the position the host first sent (rounded) is carried on; a block later the host's
// position of a block whose start a step falls exactly on lies a hair more than half a sample from the
// carried one, either way (Ardour: 0.5008 sample, the step at 4.75 quarter notes after a relocation to
// sample 50,000). Ahead, the block started after the step and the block before ended before it; behind,
// the step was judged in both blocks. It is struck once.
TEST (HostClock, AStepOnABlockStartIsStruckOnceWhenTheHostsPositionIsAHairOffTheCarriedOne)
{
    const double samplesPerQuarterNote = sampleRate * 60.0 / 120.0;
    const long long located = 50000;
    const long long stepFrame = 114000;   // 4.75 quarter notes, the 125th block's start
    for (const double carriedOff : { -0.5008, 0.5008 })
        for (const bool lv2 : { true, false })
        {
            SCOPED_TRACE (std::string (lv2 ? "LV2" : "VST3") + ", carried " + std::to_string (carriedOff) + " samples off");
            const auto frames = blockFrames (located, 130000);
            const auto expected = stepsEvery6000 (frames);

            auto p = stepMachine (lv2 ? juce::AudioProcessor::wrapperType_LV2 : juce::AudioProcessor::wrapperType_VST3);
            std::vector<long> struck;
            const auto out = playBlocks (*p, frames.size(), blockSize, [&] (FakePlayHead& head, size_t b) {
                const double exact = (double) frames[b] / samplesPerQuarterNote;
                const double off = frames[b] < stepFrame ? carriedOff : (frames[b] == stepFrame ? -carriedOff * 0.0028 : 0.0);
                speakPosition (head, lv2, 120.0, frames[b], true, exact + off / samplesPerQuarterNote);
            }, struck);
            ASSERT_NE (std::find (expected.begin(), expected.end(), (double) (stepFrame - located)), expected.end());
            velk::test::expectEveryStepOnce (expected, struck);
            velk::test::expectEveryStepOnce (expected, onsets (out));
        }
}

// A host whose position jumps by more than its rounding, but far less than a step, while it rolls on: a
// step the jump passed over is struck at the block's start, and one struck just before a jump back is not
// struck again.
TEST (HostClock, ASmallJumpStrikesWhatItPassesOverOnceAndNothingTwice)
{
    const double samplesPerQuarterNote = sampleRate * 60.0 / 120.0;
    // The step at sample 24,000 lies 10 samples after (before) the start of the 41st block; the host's
    // position of that block is 40 samples ahead (behind).
    for (const int way : { 1, -1 })
        for (const bool lv2 : { true, false })
        {
            SCOPED_TRACE (std::string (lv2 ? "LV2" : "VST3") + (way > 0 ? ", ahead" : ", behind"));
            const long long first = 24000 - 40 * blockSize - 10 * way;
            const auto frames = blockFrames (first, 40000);
            const auto expected = stepsEvery6000 (frames);

            auto p = stepMachine (lv2 ? juce::AudioProcessor::wrapperType_LV2 : juce::AudioProcessor::wrapperType_VST3);
            std::vector<long> struck;
            const auto out = playBlocks (*p, frames.size(), blockSize, [&] (FakePlayHead& head, size_t b) {
                const double off = b == 40 ? 40.0 * way : 0.0;
                speakPosition (head, lv2, 120.0, frames[b], true, ((double) frames[b] + off) / samplesPerQuarterNote);
            }, struck);
            velk::test::expectEveryStepOnce (expected, struck);
            velk::test::expectEveryStepOnce (expected, onsets (out));
        }
}

// The tempo map session (120 to 90 BPM at bar 3, relocations back and forth across the change) with the
// host's positions rounded to its tick grid, either way: every step once, near its sample.
TEST (HostClock, AcrossATempoChangeAHostsRoundedPositionsStrikeEveryStepOnce)
{
    const velk::test::TempoMap map;
    const auto blocks = velk::test::tempoMapSession (map, blockSize);
    const auto expected = velk::test::stepSamples (map, blocks, blockSize);
    for (const auto rounding : { Rounding::nearestTick, Rounding::tickUp, Rounding::tickDown })
        for (const bool lv2 : { true, false })
        {
            SCOPED_TRACE (std::string (lv2 ? "LV2" : "VST3") + ", rounding " + std::to_string ((int) rounding));
            auto p = stepMachine (lv2 ? juce::AudioProcessor::wrapperType_LV2 : juce::AudioProcessor::wrapperType_VST3);
            std::vector<long> struck;
            const auto out = playBlocks (*p, blocks.size(), blockSize, [&] (FakePlayHead& head, size_t b) {
                const auto& block = blocks[b];
                speakPosition (head, lv2, block.bpm, block.frame, block.rolling,
                               sentPosition (block.quarterNotes, rounding, b, sampleRate * 60.0 / block.bpm));
            }, struck);
            velk::test::expectEveryStepOnce (expected, struck);
            velk::test::expectEveryStepOnce (expected, onsets (out));
        }
}

namespace
{
// A recording of what a host sent an LV2 plug-in (tests/app/host-positions/), read by the LV2 wrapper's own
// reading of the bar and the beat in the bar, and handed on as the wrapper fills the play head: per
// 512-sample block at 48 kHz, the position, or none where the host sent none.
struct WrapperBlock
{
    bool sent = false;
    bool rolling = false;
    long long frame = 0;
    double bpm = 120.0, quarterNotes = 0.0, barStart = 0.0;
    long long bar = 0;
    int beatsPerBar = 4, beatUnit = 4;
};

std::vector<WrapperBlock> asTheLv2WrapperReads (const std::string& name)
{
    const juce::File file (juce::String (VELK_SOURCE_DIR) + "/tests/app/host-positions/" + name);
    juce::StringArray lines;
    file.readLines (lines);
    velk::lv2::HostTime reading (sampleRate);
    std::vector<WrapperBlock> blocks;
    for (const auto& line : lines)
    {
        if (line.startsWith ("#") || line.trim().isEmpty())
            continue;
        reading.startBlock ((uint32_t) blockSize);
        WrapperBlock b;
        if (line.trim() != "-")
        {
            const auto f = juce::StringArray::fromTokens (line, " ", "");
            b.sent = true;
            b.frame = f[0].getLargeIntValue();
            b.rolling = f[1].getFloatValue() != 0.0f;
            b.bar = f[2].getLargeIntValue();
            b.beatUnit = f[4].getIntValue();
            b.beatsPerBar = f[5].getIntValue();
            const auto place = reading.place (b.bar, (double) f[3].getFloatValue(), (double) f[5].getFloatValue(), f[4].getIntValue(),
                                              (double) f[6].getFloatValue(), b.frame, b.rolling);
            b.bpm = place.quartersPerMinute;
            b.quarterNotes = place.quarterNotes;
            b.barStart = place.barStart;
        }
        blocks.push_back (b);
    }
    return blocks;
}
} // namespace

// Ardour in a meter of eighths or halves: its first rolling message is read at the tempo of the beat unit
// (one message cannot tell what its tempo counts), its second at the quarter-note tempo, rounded up to its
// tick. The pattern's time is the first block's start moved on at the tempo now known, not the host's
// rounded position: every 1/16 strikes in its own sub-block (every eighth one lies on a sub-block's
// start), none a sub-block early, none twice.
TEST (HostClock, ArdoursRecordedMetersOfEighthsAndHalvesStrikeEveryStepInItsOwnSubBlock)
{
    for (const auto* name : { "ardour-6-8.txt", "ardour-7-8.txt", "ardour-2-2.txt" })
    {
        SCOPED_TRACE (name);
        const auto blocks = asTheLv2WrapperReads (name);
        ASSERT_GT (blocks.size(), 800u);

        // Where each 1/16 falls: the host's sample time, carried on between its messages while it rolls.
        const auto frames = velk::test::rollingFrames (blocks, blockSize, [] (const WrapperBlock& block) {
            return block.sent ? std::optional (std::pair (block.frame, block.rolling)) : std::nullopt;
        });
        std::vector<double> expected;
        for (size_t b = 0; b < blocks.size(); ++b)
        {
            const auto frame = frames[b];
            if (frame < 0)
                continue;
            for (auto s = (frame + 5999) / 6000 * 6000; s < frame + blockSize; s += 6000)
                expected.push_back ((double) b * blockSize + (double) (s - frame));
        }
        ASSERT_GT (expected.size(), 60u);

        auto p = stepMachine (juce::AudioProcessor::wrapperType_LV2);
        std::vector<long> struck;
        const auto out = playBlocks (*p, blocks.size(), blockSize, [&] (FakePlayHead& head, size_t b) {
            const auto& block = blocks[b];
            head.answers = block.sent;
            head.info = {};
            if (! block.sent)
                return;
            head.info.setBpm (block.bpm);
            head.info.setTimeSignature (juce::AudioPlayHead::TimeSignature { block.beatsPerBar, block.beatUnit });
            head.info.setIsPlaying (block.rolling);
            head.info.setBarCount (block.bar);
            head.info.setTimeInSamples (block.frame);
            head.info.setTimeInSeconds ((double) block.frame / sampleRate);
            head.info.setPpqPositionOfLastBarStart (block.barStart);
            head.info.setPpqPosition (block.quarterNotes);
        }, struck);
        expectEveryStepOnceInItsSubBlock (expected, struck);
        expectEveryStepOnceInItsSubBlock (expected, onsets (out));
    }
}
