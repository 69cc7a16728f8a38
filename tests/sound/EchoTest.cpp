#include "sound/Echo.h"
#include "sound/SpaceEchoTestSupport.h"

#include <gtest/gtest.h>

#include "support/AllocationCounter.h"

#include <cmath>
#include <limits>

using velk::morvast::Echo;
using namespace velk::testing;

namespace
{
constexpr double rate = 48000.0;
constexpr int tape = 0, digital = 1, bucket = 2, reverse = 3;
const char* const typeNames[4] { "TAPE", "DIGITAL", "BUCKET", "REVERSE" };
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

Echo::Params echoParams (int type, double bpm = 120.0, int time = 6, float feedback = 0.0f, float level = 1.0f)
{
    Echo::Params p;
    p.bpm = bpm;
    p.time = time;
    p.type = type;
    p.feedback = feedback;
    p.level = level;
    return p;
}

Stereo render (Echo& echo, const Stereo& input, size_t length, const Echo::Params& params)
{
    return renderBlocks (echo, input, length, [&] (size_t) { return params; });
}

// Energy within ±radius samples of a time.
double energyAround (const std::vector<float>& x, size_t centre, size_t radius)
{
    return energy (x, centre > radius ? centre - radius : 0, centre + radius + 1);
}
} // namespace

TEST (Echo, DelayFollowsTempoAndTimeWithinTheLine)
{
    struct Case
    {
        double bpm;
        int time, type;
        double expected;
    };
    // At 48 kHz the lines hold 192016 samples: 192008 may be read, REVERSE's grains need half of it.
    const Case cases[] {
        { 120.0, 6, tape, 24000.0 },     // one beat at 120 BPM
        { 120.0, 0, digital, 6000.0 },   // a sixteenth
        { 120.0, 1, bucket, 8000.0 },    // a triplet eighth
        { 90.0, 7, tape, 48000.0 },      // a dotted quarter at 90 BPM
        { 20.0, 6, tape, 144000.0 },     // the slowest tempo: three seconds a beat
        { 10.0, 6, digital, 144000.0 },  // slower tempos count as 20 BPM
        { 0.0, 6, tape, 144000.0 },      // so does a host tempo of 0
        { -60.0, 6, tape, 144000.0 },
        { notANumber, 6, tape, 24000.0 },       // a tempo that is not finite counts as 120 BPM
        { infinity, 6, bucket, 24000.0 },
        { -infinity, 6, reverse, 24000.0 },
        { 20.0, 8, tape, 192008.0 },     // a half note at 20 BPM is six seconds: clamped to the line
        { 20.0, 8, reverse, 96000.0 },   // REVERSE keeps to half the line
        { 20.0, 6, reverse, 96000.0 },
        { 1.0e300, 6, digital, 1.0 },    // absurdly fast still reads behind the write position
        { 120.0, -4, tape, 6000.0 },     // out-of-range ECHO TIME is clamped to the table
        { 120.0, 40, tape, 48000.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "bpm " << c.bpm << " time " << c.time << " " << typeNames[c.type]);
        Echo echo;
        echo.prepare (rate);
        ASSERT_EQ (echo.lineLength(), 192016);
        const auto params = echoParams (c.type, c.bpm, c.time);
        EXPECT_NEAR (echo.targetDelay (params), c.expected, 1.0e-6);
        float out[64] {};
        echo.process (nullptr, nullptr, out, out, 64, params);
        EXPECT_NEAR (echo.currentDelay(), c.expected, 1.0e-6); // the first block jumps to the target
    }
}

TEST (Echo, OneBeatAt120BpmRepeatsExactly24000SamplesLater)
{
    Echo echo;
    echo.prepare (rate);
    const auto out = render (echo, impulse (1.0f, 1.0f), 80000, echoParams (digital));
    for (size_t i = 0; i < out.size(); ++i)
    {
        if (i != 24000)
        {
            ASSERT_EQ (out.left[i], 0.0f) << i;
        }
    }
    EXPECT_FLOAT_EQ (out.left[24000], 1.0f); // the send enters as the mean of its two channels
    EXPECT_EQ (peak (out), 1.0f);
}

TEST (Echo, WithoutFeedbackASingleRepeatSoundsOnTheLeftOnly)
{
    for (int type = 0; type < 4; ++type)
    {
        SCOPED_TRACE (typeNames[type]);
        Echo echo;
        echo.prepare (rate);
        const auto out = render (echo, impulse (1.0f, 0.0f), 150000, echoParams (type));
        ASSERT_TRUE (allFinite (out));
        EXPECT_EQ (energy (out.right, 0, out.size()), 0.0);

        const double total = energy (out.left, 0, out.size());
        EXPECT_GT (total, 1.0e-3);
        if (type == reverse)
        {
            // The grains reach back at most twice the delay; nothing is heard after that.
            EXPECT_EQ (energy (out.left, 48100, out.size()), 0.0);
        }
        else
        {
            EXPECT_GT (energyAround (out.left, 24000, 2000), 0.999 * total);
            EXPECT_LT (energyAround (out.left, 72000, 30000), 1.0e-12 * total); // BUCKET's filters ring out
        }
    }
}

// Each character shapes the one repeat of an impulse its own way. DIGITAL's lands on the beat, one
// sample. TAPE's read point wanders with wow (by half a beat in, some 25 samples), so its repeat lands off
// the beat, spread over the interpolation's few samples. BUCKET is heard through its filters: its repeat
// is dark, and a little late by their delay.
TEST (Echo, EachCharacterShapesItsRepeat)
{
    struct Case
    {
        int type;
        double offBeatAtLeast, offBeatAtMost;   // samples between the repeat's centre and the beat
        bool dark;
    };
    for (const Case c : { Case { tape, 20.0, 35.0, false }, Case { digital, 0.0, 0.001, false },
                          Case { bucket, 0.0, 15.0, true } })
    {
        SCOPED_TRACE (typeNames[c.type]);
        Echo echo;
        echo.prepare (rate);
        const auto out = render (echo, impulse (1.0f, 0.0f), 40000, echoParams (c.type));
        ASSERT_TRUE (allFinite (out));

        // Where the repeat's energy lies, and how rough it is: the energy of its first difference over its
        // own (2 for a lone sample, far less once lowpassed).
        double total = 0.0, moment = 0.0, difference = 0.0;
        for (size_t i = 20000; i < out.size(); ++i)
        {
            const double x = out.left[i], step = x - out.left[i - 1];
            total += x * x;
            moment += x * x * (double) i;
            difference += step * step;
        }
        ASSERT_GT (total, 1.0e-3);
        const double offBeat = std::abs (moment / total - 24000.0), roughness = difference / total;
        EXPECT_GE (offBeat, c.offBeatAtLeast);
        EXPECT_LE (offBeat, c.offBeatAtMost);
        if (c.dark)
            EXPECT_LT (roughness, 0.5);
        else
            EXPECT_GT (roughness, 1.0);
    }
}

TEST (Echo, FeedbackPingPongsFromLeftToRight)
{
    for (int type : { tape, digital, bucket })
    {
        SCOPED_TRACE (typeNames[type]);
        Echo echo;
        echo.prepare (rate);
        const auto out = render (echo, impulse (1.0f, 0.0f), 100000, echoParams (type, 120.0, 6, 0.6f));
        ASSERT_TRUE (allFinite (out));
        const double firstLeft = energyAround (out.left, 24000, 2000);
        const double secondRight = energyAround (out.right, 48000, 2000);
        const double thirdLeft = energyAround (out.left, 72000, 2000);
        EXPECT_GT (firstLeft, 0.0);
        EXPECT_EQ (energyAround (out.right, 24000, 2000), 0.0);
        EXPECT_GT (secondRight, 0.0);
        EXPECT_LT (secondRight, firstLeft);
        EXPECT_LT (energyAround (out.left, 48000, 2000), 1.0e-12 * firstLeft);
        EXPECT_GT (thirdLeft, 0.0);
        EXPECT_LT (thirdLeft, secondRight);
    }
}

TEST (Echo, TypeSwitchClearsRepeatsInFlightOtherChangesDoNot)
{
    Echo echo;
    echo.prepare (rate);
    render (echo, impulse(), 30000, echoParams (tape, 120.0, 6, 0.9f));

    // Feedback, time and level changes keep the repeats going.
    const auto kept = render (echo, Stereo(), 30000, echoParams (tape, 100.0, 5, 0.7f, 0.8f));
    EXPECT_GT (energy (kept.right, 0, kept.size()), 1.0e-4);

    const auto switched = render (echo, Stereo(), 200000, echoParams (bucket, 100.0, 5, 0.7f, 0.8f));
    EXPECT_EQ (peak (switched), 0.0f);
    EXPECT_EQ (echo.currentType(), bucket);
}

TEST (Echo, DelayTimeGlidesToANewSetting)
{
    Echo echo;
    echo.prepare (rate);
    render (echo, Stereo(), 4800, echoParams (tape, 120.0, 6));
    ASSERT_DOUBLE_EQ (echo.currentDelay(), 24000.0);

    const auto eighth = echoParams (tape, 120.0, 3);
    render (echo, Stereo(), 64, eighth);
    EXPECT_GT (echo.currentDelay(), 23800.0); // TAPE glides with a 0.12 s time constant
    EXPECT_LT (echo.currentDelay(), 24000.0);
    render (echo, Stereo(), 48000, eighth);
    EXPECT_NEAR (echo.currentDelay(), 12000.0, 5.0);

    Echo clean; // DIGITAL follows within a few tens of milliseconds
    clean.prepare (rate);
    render (clean, Stereo(), 64, echoParams (digital, 120.0, 6));
    render (clean, Stereo(), 2400, echoParams (digital, 120.0, 3));
    EXPECT_NEAR (clean.currentDelay(), 12000.0, 100.0);
}

TEST (Echo, StaysFiniteAndBoundedForHostileSettings)
{
    Stereo loud ((size_t) rate);
    for (size_t i = 0; i < loud.size(); ++i)
    {
        loud.left[i] = (i % 5 < 2 ? 1.0e15f : -1.0e15f);
        loud.right[i] = (i % 3 == 0 ? 1.0e15f : -1.0e15f);
    }
    loud.left[10] = std::numeric_limits<float>::quiet_NaN(); // a bad sample in the send
    loud.right[20] = std::numeric_limits<float>::infinity();

    const float fnan = std::numeric_limits<float>::quiet_NaN();
    const Echo::Params cases[] {
        { notANumber, 6, tape, 1.0f, 1.0f },  { infinity, 8, bucket, 1.0f, 1.0f },    { -infinity, 0, reverse, 1.0f, 1.0f },
        { 0.0, 8, reverse, 1.0f, 1.0f }, { 1.0e300, 6, digital, 1.0f, 1.0f }, { 120.0, -9, -4, fnan, fnan },
        { 300.0, 99, 17, 1.0e9f, 1.0f }, { 5.0, 8, tape, (float) infinity, 1.0f },
    };
    for (const auto& params : cases)
    {
        SCOPED_TRACE (::testing::Message() << "bpm " << params.bpm << " time " << params.time << " type " << params.type);
        Echo echo;
        echo.prepare (rate);
        const auto withInput = render (echo, loud, (size_t) rate, params);
        const auto tail = render (echo, Stereo(), (size_t) rate * 6, params);
        EXPECT_TRUE (allFinite (withInput));
        EXPECT_TRUE (allFinite (tail));
        // Feedback cannot run away: the tail never exceeds what went in.
        EXPECT_LE (peak (tail), 2.0e15f);
    }
}

TEST (Echo, OddSampleRatesKeepEveryReadInsideTheLines)
{
    for (const double odd : { 0.0, -1.0, notANumber, infinity, 1.0, 100.0, 8000.0, 192000.0 })
    {
        SCOPED_TRACE (odd);
        for (int type = 0; type < 4; ++type)
        {
            Echo echo;
            echo.prepare (odd);
            EXPECT_GE (echo.lineLength(), 16);
            const auto out = renderBlocks (echo, impulse(), 40000, [&] (size_t start) {
                return echoParams (type, start < 20000 ? 20.0 : 999.0, start < 20000 ? 8 : 0, 1.0f);
            });
            EXPECT_TRUE (allFinite (out));
        }
    }
}

TEST (Echo, UnpreparedEchoAddsNothing)
{
    Echo echo;
    EXPECT_FALSE (echo.isPrepared());
    float in[64] { 1.0f }, outL[64] {}, outR[64] {};
    echo.process (in, in, outL, outR, 64, echoParams (tape));
    EXPECT_EQ (outL[0], 0.0f);
    echo.prepare (rate);
    EXPECT_TRUE (echo.isPrepared());
}

TEST (Echo, ProcessDoesNotAllocate)
{
    Echo echo;
    echo.prepare (rate);
    float in[64], outL[64] {}, outR[64] {};
    std::fill (std::begin (in), std::end (in), 0.1f);

    velk::test::NoAllocationScope scope;
    for (int block = 0; block < 800; ++block)
        echo.process (in, in, outL, outR, 64, echoParams (block / 200, 60.0 + block, block % 9, 0.8f));
    EXPECT_EQ (scope.allocations(), 0);
}

// A type change with both lines full of the old character's repeats: from the switch on the echo plays
// exactly what a fresh one would (nothing old is heard, the new input repeats), however the clearing is
// spread, and no block clears more than its bounded stretch of line.
TEST (Echo, TypeSwitchSilencesOldRepeatsWhileClearingABoundedStretchPerBlock)
{
    Stereo noise ((size_t) rate * 5);   // longer than the lines: every position holds old material
    unsigned seed = 7;
    for (size_t i = 0; i < noise.size(); ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        noise.left[i] = noise.right[i] = (float) (seed >> 8) / (float) (1u << 23) - 1.0f;
    }

    for (int from = 0; from < 4; ++from)
        for (int to = 0; to < 4; ++to)
        {
            if (from == to)
                continue;
            SCOPED_TRACE (::testing::Message() << typeNames[from] << " to " << typeNames[to]);
            Echo echo;
            echo.prepare (rate);
            // ECHO TIME 1/2. at 20 BPM: the longest delay each type allows, so reads reach deep into the lines.
            render (echo, noise, noise.size(), echoParams (from, 20.0, 8, 0.9f));
            ASSERT_GT (peak (render (echo, Stereo(), 64, echoParams (from, 20.0, 8, 0.9f))), 0.01f);

            // After the switch, impulses enter at a long delay, whose reads reach the far end of the lines.
            const auto params = echoParams (to, 20.0, 8, 0.9f);
            const int length = echo.lineLength();
            Stereo in ((size_t) (length + 20000) / 64 * 64);   // whole blocks
            for (size_t i = 0; i < in.size(); i += 9000)
                in.left[i] = 1.0f;
            Stereo out (in.size());
            int widest = 0;
            for (size_t start = 0; start < out.size(); start += 64)
            {
                const int before = echo.currentType() == to ? echo.staleFrom() : 0;
                echo.process (in.left.data() + start, in.right.data() + start, out.left.data() + start,
                              out.right.data() + start, 64, params);
                widest = std::max (widest, echo.staleFrom() - before);
            }
            EXPECT_EQ (echo.staleFrom(), length);
            EXPECT_LE (widest, 64 * Echo::clearedPerSample);

            Echo fresh;
            fresh.prepare (rate);
            const auto expected = render (fresh, in, in.size(), params);
            ASSERT_GT (peak (expected), 0.01f);
            size_t firstDifference = out.size();
            for (size_t i = 0; i < out.size() && firstDifference == out.size(); ++i)
                if (out.left[i] != expected.left[i] || out.right[i] != expected.right[i])
                    firstDifference = i;
            EXPECT_EQ (firstDifference, out.size()) << "old material heard after the switch";
        }
}
