#include <gtest/gtest.h>
#include "support/BareProcessor.h"

#include "processor/ParameterLayout.h"
#include "processor/VaivenFerry.h"
#include "processor/VaivenMorph.h"
#include "processor/VaivenRanges.h"
#include "sound/ParamTable.h"
#include "support/AllocationCounter.h"

#include <cmath>
#include <limits>

using namespace velk::morvast;

namespace velk::morvast
{
// Reaches the ferry's lock and version so a test can hold the lock as the message thread would.
struct FerryTestAccess
{
    static juce::SpinLock& lock (Ferry& f) { return f.lock; }
    static int version (const Ferry& f) { return f.version; }
};
} // namespace velk::morvast

namespace
{
using velk::test::LayoutHost;

const int levelIdx = padIndex (0, PadParam::level);     // blended, linear 0..1
const int strTimeIdx = padIndex (0, PadParam::strTime); // blended, skewed
const int strikerIdx = padIndex (0, PadParam::striker); // stepped choice of seven
const int modesIdx = padIndex (0, PadParam::aModes);    // stepped count 1..32

// The morph as block processing drives it, over the real parameters. Station k has LEVEL 0.1 × (k + 1)
// and STRIKER k, so what each engine plays tells which station it carries.
struct Rig
{
    LayoutHost host;
    std::array<juce::RangedAudioParameter*, numParams> params {};
    ParamRanges ranges;
    Ferry ferry;
    Morph morph;
    ParamValues knobs {}, values {}, valuesB {};
    std::array<ParamValues, numStations> staged {};
    MorphClock clock;

    Rig()
    {
        const auto& all = host.getParameters();
        for (int i = 0; i < numParams; ++i)
        {
            params[(size_t) i] = dynamic_cast<juce::RangedAudioParameter*> (all[i]);
            knobs[(size_t) i] = params[(size_t) i]->convertFrom0to1 (params[(size_t) i]->getDefaultValue());
        }
        ranges = ParamRanges (params);
        knobs = shore (0);
        knobs[vaivenOn] = 1.0f;
        knobs[vaivenRoute] = 2.0f; // 4 SHORES
        knobs[vaivenCrossing] = 0.0f; // CUT
    }

    ParamValues shore (int k) const
    {
        ParamValues s = knobs;
        s[(size_t) levelIdx] = 0.1f * (float) (k + 1);
        s[(size_t) strikerIdx] = (float) (k % 7);
        s[(size_t) modesIdx] = (float) (k + 1);
        s[swing] = 0.1f * (float) k; // never morphed
        return s;
    }

    // Shores 1 .. last handed over at once, as the processor does, shore `empty` (if any) left empty.
    void stageShores (int last, int empty = 0)
    {
        std::array<const ParamValues*, numStations> plain {};
        for (int k = 1; k <= last; ++k)
        {
            staged[(size_t) k] = shore (k);
            if (k != empty)
                plain[(size_t) k] = &staged[(size_t) k];
        }
        ferry.stageShores (plain, ranges);
    }

    MorphResult block (int samples = 512, double rate = 48000.0)
    {
        values = knobs;
        return morph.run (values, valuesB, ranges, ferry, clock, samples, rate);
    }

    MorphResult at (float position)
    {
        knobs[vaivenPos] = position;
        return block();
    }

    // The value the listener hears of a blended parameter (identical in both sets by design).
    float level() const { return values[(size_t) levelIdx]; }
    int strikerA() const { return (int) values[(size_t) strikerIdx]; }
    int strikerB() const { return (int) valuesB[(size_t) strikerIdx]; }
};
} // namespace

TEST (Vaiven, MorphKindsFollowTheParameterTable)
{
    Ferry ferry;
    ASSERT_EQ (ferry.count, numParams);
    for (int i = 0; i < numParams; ++i)
    {
        const bool fixed = i == playMode || i == seqOn || i == seqRate || i == swing || i == output || i == tempo
                           || i >= vaivenOn;
        const int expected = fixed ? 0 : (getParamSpec (i).kind == ParamSpec::Float ? 1 : 2);
        EXPECT_EQ (ferry.kinds[(size_t) i], expected) << getParamSpec (i).id;
    }
    EXPECT_EQ (ferry.kinds[(size_t) levelIdx], blended);
    EXPECT_EQ (ferry.kinds[(size_t) padIndex (3, PadParam::aModes)], stepped);
    EXPECT_EQ (ferry.kinds[spaceType], stepped);
}

TEST (Vaiven, RangesConvertExactlyAsTheParameters)
{
    Rig rig;
    for (int i = 0; i < numParams; ++i)
    {
        const auto& p = *rig.params[(size_t) i];
        const auto& r = rig.ranges[i];
        const float span = r.end - r.start;
        for (float t = -0.2f; t <= 1.2f; t += 0.037f)
        {
            const float plain = r.start + t * span;
            EXPECT_NEAR (rig.ranges.normalise (i, plain), p.convertTo0to1 (plain), 1e-6f) << p.getParameterID();
        }
        for (float halfway = r.start + 0.5f; r.whole && halfway < r.end; halfway += 1.0f) // where rounding splits
        {
            EXPECT_NEAR (rig.ranges.normalise (i, halfway), p.convertTo0to1 (halfway), 1e-6f) << p.getParameterID();
        }
        for (float n = 0.0f; n <= 1.0f; n += 0.05f)
            EXPECT_NEAR (rig.ranges.plain (i, n), p.convertFrom0to1 (n), 1e-5f * std::max (1.0f, span))
                << p.getParameterID();
    }
}

TEST (Vaiven, StagedShoreValuesAreBoundedAndNonFiniteOnesTakeTheDefault)
{
    Rig rig;
    ParamValues s = rig.shore (1);
    s[(size_t) levelIdx] = 5.0f;                                                   // above its range
    s[(size_t) padIndex (0, PadParam::tune)] = std::numeric_limits<float>::quiet_NaN(); // default 0 st
    s[(size_t) strTimeIdx] = -std::numeric_limits<float>::infinity();               // default 300 ms
    s[(size_t) strikerIdx] = 42.0f;                                                 // past the last choice
    s[spaceDecay] = -3.0f;                                                          // below its range
    std::array<const ParamValues*, numStations> plain {};
    plain[1] = &s;
    rig.ferry.stageShores (plain, rig.ranges);
    ASSERT_EQ (rig.ferry.receive(), Ferry::HandOver::copied);

    const float* live = rig.ferry.liveShore (1);
    ASSERT_NE (live, nullptr);
    for (int i = 0; i < numParams; ++i)
    {
        EXPECT_TRUE (std::isfinite (live[i]));
        EXPECT_GE (live[i], 0.0f);
        EXPECT_LE (live[i], 1.0f);
    }
    EXPECT_FLOAT_EQ (live[levelIdx], 1.0f);
    EXPECT_FLOAT_EQ (live[padIndex (0, PadParam::tune)], 0.5f);
    EXPECT_NEAR (rig.ranges.plain (strTimeIdx, live[strTimeIdx]), 300.0f, 0.05f);
    EXPECT_FLOAT_EQ (live[strikerIdx], 1.0f);
    EXPECT_FLOAT_EQ (live[spaceDecay], 0.0f);
}

TEST (Vaiven, FerryHandsOverOnlyWhenTheVersionMovedAndNeverWaits)
{
    Rig rig;
    EXPECT_EQ (rig.ferry.receive(), Ferry::HandOver::unchanged); // nothing staged: every station is the knobs
    EXPECT_EQ (rig.ferry.liveShore (1), nullptr);

    rig.stageShores (7);
    EXPECT_EQ (FerryTestAccess::version (rig.ferry), 1); // one raise for all seven
    EXPECT_EQ (rig.ferry.receive(), Ferry::HandOver::copied);
    EXPECT_EQ (rig.ferry.receive(), Ferry::HandOver::unchanged); // idle: one try, one comparison
    EXPECT_EQ (rig.ferry.receive(), Ferry::HandOver::unchanged);

    rig.stageShores (7, 2);
    EXPECT_EQ (FerryTestAccess::version (rig.ferry), 2);
    {
        // The message thread is mid-copy: the audio side skips and keeps playing the old shores.
        const juce::SpinLock::ScopedLockType held (FerryTestAccess::lock (rig.ferry));
        EXPECT_EQ (rig.ferry.receive(), Ferry::HandOver::busy);
        EXPECT_NE (rig.ferry.liveShore (2), nullptr);
    }
    EXPECT_EQ (rig.ferry.receive(), Ferry::HandOver::copied);
    EXPECT_EQ (rig.ferry.liveShore (2), nullptr);
    EXPECT_NE (rig.ferry.liveShore (3), nullptr);
    EXPECT_EQ (rig.ferry.liveShore (0), nullptr);
}

// ROUTE 4 SHORES: the knobs, then shores 1, 2 and 3, at positions 0, 1/3, 2/3 and 1. At a station only one
// engine is heard (mix 0 or 1); the other may carry either neighbour.
TEST (Vaiven, Route4ShoresPositions)
{
    struct Row { float position; float level; float mix; int strikerA; int strikerB; };
    const Row rows[] = {
        { 0.0f,        0.1f,  0.0f, 0,  -1 },
        { 1.0f / 3.0f, 0.2f,  1.0f, -1, 1 },
        { 2.0f / 3.0f, 0.3f,  0.0f, 2,  -1 },
        { 1.0f,        0.4f,  1.0f, -1, 3 },
        { 0.5f,        0.25f, 0.5f, 2,  1 }, // shores 1 and 2 half and half; station 2 in A, 1 in B
    };

    Rig rig;
    rig.stageShores (3);
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.position);
        const auto result = rig.at (row.position);
        EXPECT_NEAR (rig.level(), row.level, 1e-5f);
        EXPECT_FLOAT_EQ (rig.valuesB[(size_t) levelIdx], rig.level());
        EXPECT_NEAR (result.mix, row.mix, 1e-5f);
        EXPECT_FLOAT_EQ (result.shownPosition, row.position);
        if (row.strikerA >= 0)
        {
            EXPECT_EQ (rig.strikerA(), row.strikerA);
        }
        if (row.strikerB >= 0)
        {
            EXPECT_EQ (rig.strikerB(), row.strikerB);
        }
        EXPECT_EQ (rig.values[swing], rig.knobs[swing]); // not morphed: both engines keep the knobs
        EXPECT_EQ (rig.valuesB[swing], rig.knobs[swing]);
        EXPECT_EQ (rig.values[vaivenPos], row.position);
    }
}

TEST (Vaiven, PassingAStationKeepsTheMixContinuousAndStation1InEngineB)
{
    Rig rig;
    rig.stageShores (3);
    const auto before = rig.at (0.33f);
    const int bBefore = rig.strikerB();
    const float levelBefore = rig.level();
    const auto after = rig.at (0.34f);

    EXPECT_GT (before.mix, 0.97f);
    EXPECT_GT (after.mix, 0.97f);
    EXPECT_NEAR (before.mix, after.mix, 0.04f);
    EXPECT_EQ (bBefore, 1);
    EXPECT_EQ (rig.strikerB(), 1);
    EXPECT_NEAR (levelBefore, rig.level(), 0.004f);
}

// Swept along the route, stepped values are only ever a station's own, even stations in A and odd ones in
// B, and the mix never steps.
TEST (Vaiven, SteppedParametersAreNeverInterpolated)
{
    Rig rig;
    rig.knobs[vaivenRoute] = 6.0f; // 8 SHORES
    rig.stageShores (7);
    float lastMix = 0.0f;
    const int steps = 1400;
    for (int n = 0; n <= steps; ++n)
    {
        const auto result = rig.at ((float) n / steps);
        // A MODES is station + 1.
        const float a = rig.values[(size_t) modesIdx] - 1.0f, b = rig.valuesB[(size_t) modesIdx] - 1.0f;
        ASSERT_EQ (a, std::floor (a));
        ASSERT_EQ (b, std::floor (b));
        ASSERT_EQ ((int) a % 2, 0) << "position " << n;
        ASSERT_EQ ((int) b % 2, 1) << "position " << n;
        ASSERT_LE (std::abs ((int) a - (int) b), 1) << "position " << n; // neighbours only
        if (n > 0)
        {
            ASSERT_NEAR (result.mix, lastMix, 7.0f / steps + 1e-4f) << "position " << n;
        }
        lastMix = result.mix;
    }
}

TEST (Vaiven, Route2ShoresWithShore1EmptyPlaysTheKnobsEverywhere)
{
    Rig rig;
    rig.knobs[vaivenRoute] = 0.0f; // 2 SHORES
    rig.stageShores (3, 1);
    for (float position : { 0.0f, 0.2f, 0.5f, 0.77f, 1.0f })
    {
        rig.at (position);
        for (size_t j = 0; j < (size_t) numParams; ++j)
        {
            const float tolerance = 1e-5f * std::max (1.0f, std::abs (rig.knobs[j]));
            ASSERT_NEAR (rig.values[j], rig.knobs[j], tolerance) << getParamSpec ((int) j).id;
            ASSERT_NEAR (rig.valuesB[j], rig.knobs[j], tolerance) << getParamSpec ((int) j).id;
        }
    }
}

TEST (Vaiven, CutJumpsInTheSameBlockAndGlidesDoNot)
{
    Rig rig;
    rig.stageShores (3);
    rig.at (0.0f);
    EXPECT_FLOAT_EQ (rig.at (0.8f).shownPosition, 0.8f);

    rig.knobs[vaivenPad] = 1.0f;
    rig.knobs[vaivenPadX] = 0.9f;
    rig.knobs[vaivenPadY] = 0.2f;
    auto shown = rig.block();
    EXPECT_FLOAT_EQ (shown.shownX, 0.9f);
    EXPECT_FLOAT_EQ (shown.shownY, 0.2f);
    EXPECT_FLOAT_EQ (rig.morph.morphPosition, 0.8f); // the strip stays where it was left

    rig.knobs[vaivenCrossing] = 1.0f; // 1/16: a quarter beat per side, 0.04 of it in one block at 120 BPM
    rig.knobs[vaivenPadX] = 0.1f;
    shown = rig.block (480);
    EXPECT_LT (shown.shownX, 0.9f);
    EXPECT_GT (shown.shownX, 0.7f);
}

// CROSSING 1 BAR on ROUTE 4 SHORES: one station interval (a third of the strip) takes four beats.
TEST (Vaiven, OneBarCrossingTakesFourBeats)
{
    struct Row { double tempo; int blocks; float position; };
    const Row rows[] = {
        { 120.0, 100, 1.0f / 6.0f }, // 480-sample blocks at 48 kHz and 120 BPM: 0.02 beats each
        { 120.0, 200, 1.0f / 3.0f },
        { 60.0,  200, 1.0f / 6.0f },
        { 60.0,  400, 1.0f / 3.0f },
        { 0.0,   200, 1.0f / 3.0f }, // no tempo counts as 120
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.tempo);
        Rig rig;
        rig.knobs[vaivenCrossing] = 4.0f; // 1 BAR
        rig.knobs[vaivenPos] = 1.0f;
        rig.clock.tempo = row.tempo;
        MorphResult result;
        for (int b = 0; b < row.blocks; ++b)
            result = rig.block (480);
        EXPECT_NEAR (result.shownPosition, row.position, 1e-4f);
    }

    Rig still;
    still.knobs[vaivenCrossing] = 4.0f;
    still.knobs[vaivenPos] = 1.0f;
    EXPECT_EQ (still.block (480, 0.0).shownPosition, 0.0f); // no sample rate: the glide does not advance
}

// The tide on ROUTE 4 SHORES with a 1 BAR cycle, locked to a playing transport's position.
TEST (Vaiven, TideShapesOnTheStripFollowTheTransport)
{
    struct Row { int shape; double quarters; float position; };
    const Row rows[] = {
        { 0, 0.0, 0.0f },  { 0, 1.0, 0.5f },  { 0, 2.0, 1.0f },  { 0, 3.0, 0.5f },  { 0, 4.0, 0.0f }, // SINE
        { 1, 0.0, 0.0f },  { 1, 2.0, 0.5f },  { 1, 3.96, 0.99f }, { 1, 4.0, 0.0f },                    // RAMP
        { 2, 0.0, 0.0f },  { 2, 0.99, 0.0f }, { 2, 1.0, 1.0f / 3.0f }, { 2, 2.5, 2.0f / 3.0f },        // STEP
        { 2, 3.0, 1.0f },  { 2, 3.99, 1.0f }, { 2, 4.0, 0.0f },
        { 3, 0.0, 0.0f },  { 3, 0.25, 0.0f }, { 3, 0.5, 1.0f / 6.0f }, { 3, 2.0, 1.0f },               // HOLD
        { 9, 1.0, 0.5f },  { -1, 2.0, 1.0f },                                                          // as SINE
    };
    Rig rig;
    rig.knobs[vaivenTide] = 1.0f;
    rig.knobs[vaivenTideRate] = 2.0f; // 1 BAR
    rig.stageShores (3);
    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "shape " << row.shape << " at " << row.quarters);
        rig.knobs[vaivenTideShape] = (float) row.shape;
        rig.clock.position = row.quarters;
        EXPECT_NEAR (rig.block().shownPosition, row.position, 1e-5f);
    }
}

TEST (Vaiven, AStoppedTransportLetsTheTideRunOnAtTheTempo)
{
    Rig rig;
    rig.knobs[vaivenTide] = 1.0f;
    rig.knobs[vaivenTideRate] = 2.0f; // 4 beats
    rig.clock.stopped = true;
    rig.clock.position = 17.0; // ignored while stopped
    rig.clock.tempo = 120.0;
    MorphResult result;
    for (int b = 0; b < 100; ++b) // 2 beats: half a cycle
        result = rig.block (480);
    EXPECT_NEAR (result.shownPosition, 1.0f, 1e-5f);
    for (int b = 0; b < 100; ++b)
        result = rig.block (480);
    EXPECT_NEAR (result.shownPosition, 0.0f, 1e-5f);
}

TEST (Vaiven, TideShapesOnThePad)
{
    struct Row { int shape; float padX, padY; double quarters; float x, y; };
    const Row rows[] = {
        { 0, 0.5f,  0.5f,  0.0, 0.8f, 0.5f }, // SINE: a circle of radius 0.3 around the point
        { 0, 0.5f,  0.5f,  1.0, 0.5f, 0.8f },
        { 0, 0.95f, 0.05f, 0.0, 1.0f, 0.3f }, // centre kept within 0.3..0.7
        { 0, 0.95f, 0.05f, 2.0, 0.4f, 0.3f },
        { 1, 0.5f,  0.5f,  1.0, 0.8f, 0.5f },  // RAMP: a figure of eight
        { 1, 0.5f,  0.5f,  0.5, 0.5f + 0.3f * 0.70710678f, 0.68f },
        { 2, 0.5f,  0.5f,  0.0, 0.0f, 0.0f }, // STEP: the corners in turn, a quarter cycle each
        { 2, 0.5f,  0.5f,  1.5, 1.0f, 0.0f },
        { 2, 0.5f,  0.5f,  2.0, 1.0f, 1.0f },
        { 2, 0.5f,  0.5f,  3.9, 0.0f, 1.0f },
        { 3, 0.5f,  0.5f,  0.25, 0.0f, 0.0f }, // HOLD: rests, then glides halfway through the quarter
        { 3, 0.5f,  0.5f,  0.75, 0.5f, 0.0f },
        { 3, 0.5f,  0.5f,  3.75, 0.0f, 0.5f },
    };
    Rig rig;
    rig.knobs[vaivenPad] = 1.0f;
    rig.knobs[vaivenTide] = 1.0f;
    rig.knobs[vaivenTideRate] = 2.0f;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "shape " << row.shape << " at " << row.quarters);
        rig.knobs[vaivenTideShape] = (float) row.shape;
        rig.knobs[vaivenPadX] = row.padX;
        rig.knobs[vaivenPadY] = row.padY;
        rig.clock.position = row.quarters;
        const auto result = rig.block();
        EXPECT_NEAR (result.shownX, row.x, 1e-5f);
        EXPECT_NEAR (result.shownY, row.y, 1e-5f);
        EXPECT_FLOAT_EQ (result.shownPosition, 0.0f); // the strip is not moved in pad mode
    }
}

TEST (Vaiven, PadWeightsPairAndMix)
{
    Rig rig;
    rig.knobs[vaivenPad] = 1.0f;
    rig.stageShores (3);

    rig.knobs[vaivenPadX] = 0.5f; // centre: all weights 0.25, the pair stays knobs and shore 1
    rig.knobs[vaivenPadY] = 0.5f;
    auto result = rig.block();
    EXPECT_EQ (rig.morph.morphPairA, 0);
    EXPECT_EQ (rig.morph.morphPairB, 1);
    EXPECT_FLOAT_EQ (result.mix, 0.5f);
    EXPECT_NEAR (rig.level(), 0.25f, 1e-6f); // mean of 0.1, 0.2, 0.3, 0.4

    rig.knobs[vaivenPadX] = 0.9f; // near shore 3: it replaces the knobs, shore 1 stays in engine B
    rig.knobs[vaivenPadY] = 0.9f;
    result = rig.block();
    EXPECT_EQ (rig.morph.morphPairA, 3);
    EXPECT_EQ (rig.morph.morphPairB, 1);
    EXPECT_EQ (rig.strikerA(), 3);
    EXPECT_EQ (rig.strikerB(), 1);
    EXPECT_NEAR (result.mix, 0.09f / 0.9f, 1e-5f);
    EXPECT_NEAR (rig.level(), 0.01f * 0.1f + 0.09f * 0.2f + 0.09f * 0.3f + 0.81f * 0.4f, 1e-5f);

    rig.knobs[vaivenPadX] = 0.2f; // towards shore 2: shore 1 leaves the two strongest, shore 3 stays in A
    result = rig.block();
    EXPECT_EQ (rig.morph.morphPairA, 3);
    EXPECT_EQ (rig.morph.morphPairB, 2);
    EXPECT_NEAR (result.mix, 0.72f / 0.9f, 1e-5f);

    rig.knobs[vaivenPadY] = 0.0f; // onto the knobs' edge: neither of the pair is among the strongest
    rig.block();
    EXPECT_EQ (rig.morph.morphPairA, 0);
    EXPECT_EQ (rig.morph.morphPairB, 1);
}

TEST (Vaiven, OffOnlyFollowsThePositionAndPoint)
{
    Rig rig;
    rig.stageShores (3);
    rig.at (0.5f);
    rig.knobs[vaivenOn] = 0.0f;
    rig.knobs[vaivenPos] = 0.3f;
    rig.knobs[vaivenPadX] = 0.8f;
    rig.knobs[vaivenPadY] = 1.7f;
    rig.valuesB.fill (-5.0f);
    const auto result = rig.block();
    EXPECT_FLOAT_EQ (result.shownPosition, 0.3f);
    EXPECT_FLOAT_EQ (result.shownX, 0.8f);
    EXPECT_FLOAT_EQ (result.shownY, 1.0f);
    EXPECT_FLOAT_EQ (result.mix, 0.0f);
    EXPECT_EQ (rig.values, rig.knobs);
    EXPECT_EQ (rig.valuesB[0], -5.0f);
    EXPECT_FLOAT_EQ (rig.morph.morphPosition, 0.3f); // switching on glides from here
}

TEST (Vaiven, RunNeverAllocates)
{
    Rig rig;
    rig.stageShores (7);
    rig.knobs[vaivenRoute] = 6.0f;
    rig.knobs[vaivenCrossing] = 2.0f;
    rig.knobs[vaivenTideRate] = 1.0f;
    rig.block(); // warm up

    velk::test::NoAllocationScope scope;
    for (int b = 0; b < 400; ++b)
    {
        rig.knobs[vaivenPad] = (b / 50) % 2 ? 1.0f : 0.0f;
        rig.knobs[vaivenTide] = (b / 100) % 2 ? 1.0f : 0.0f;
        rig.knobs[vaivenTideShape] = (float) ((b / 25) % 4);
        rig.knobs[vaivenPos] = (b % 7) / 6.0f;
        rig.knobs[vaivenPadX] = (b % 5) / 4.0f;
        rig.knobs[vaivenPadY] = (b % 3) / 2.0f;
        rig.clock.position += 0.05;
        if (b == 200)
            rig.stageShores (7, 3); // the next block copies inside the scope
        rig.block();
    }
    EXPECT_EQ (scope.allocations(), 0);
}
