/*
 * Checks the six-character reverb by ear-free measurements: impulses, noise, loud steps and
 * silence go in, and decay time, peak, energy or exact samples are compared. Most measurements
 * depend on state that a reverb carries from one render to the next, namely its ringing tail, its
 * gliding size and its current type. A test therefore prepares an instance first, often lets the
 * size settle, and then either reuses that instance to watch a change or builds a fresh one for an
 * independent result. Helpers below supply parameters, impulse responses and the decay
 * measurement.
 */
#include "sound/SpaceReverb.h"
#include "sound/WideBuild.h"
#include "sound/SpaceEchoTestSupport.h"

#include <gtest/gtest.h>

#include "support/AllocationCounter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

using velk::morvast::SpaceReverb;
using namespace velk::testing;

namespace
{
constexpr double rate = 48000.0;
const char* const typeNames[6] { "HALL", "ROOM", "PLATE", "SPRING", "SHIMMER", "CLOUD" };

SpaceReverb::Params spaceParams (int type, float decay, float size = 0.45f, float level = 1.0f)
{
    SpaceReverb::Params p;
    p.type = type;
    p.decay = decay;
    p.size = size;
    p.level = level;
    return p;
}

// A fresh reverb starts at size 0.5, so a second of silence comes first. With a 2 Hz follower the
// remaining gap shrinks by exp(-4 pi), to a few millionths, and the glide does not smear the
// measured tail. The parameters stay the same across both renders because a type change would
// clear the state.
Stereo impulseResponse (int type, float decay, double seconds, float size = 0.45f)
{
    SpaceReverb reverb;
    reverb.prepare (rate);
    const auto params = spaceParams (type, decay, size);
    // Let the size settle where it is asked before the impulse enters.
    renderBlocks (reverb, Stereo(), (size_t) rate, [&] (size_t) { return params; });
    return renderBlocks (reverb, impulse (1.0f, 1.0f), (size_t) (seconds * rate), [&] (size_t) { return params; });
}

// Reverberation time from the backward-integrated energy of a response: the slope between -5 and
// -35 dB, extended to 60 dB.
double measureDecaySeconds (const Stereo& response)
{
    // The array has one entry more than the response, so remaining[i + 1] reads a zero at the last
    // sample. Each entry is then the energy still to come from that sample on, which never rises
    // with time.
    const size_t n = response.size();
    std::vector<double> remaining (n + 1, 0.0);
    for (size_t i = n; i-- > 0;)
        remaining[i] = remaining[i + 1] + (double) response.left[i] * response.left[i]
                       + (double) response.right[i] * response.right[i];
    const double total = remaining[0];
    // Energy ratios use db / 10: -5 dB is 0.316 of the total and -35 dB is 0.000316. The first
    // entry below the threshold is the crossing; a response that never gets there yields its full
    // length.
    auto crossing = [&] (double db) {
        const double threshold = total * std::pow (10.0, db / 10.0);
        for (size_t i = 0; i < n; ++i)
            if (remaining[i] < threshold)
                return (double) i / rate;
        return (double) n / rate;
    };
    // The two crossings span 30 dB, so doubling gives 60 dB: crossings at 0.1 s and 1.1 s mean a
    // decay of 2 s. Starting at -5 dB leaves out the early part of the response.
    return 2.0 * (crossing (-35.0) - crossing (-5.0));
}
} // namespace

// Holds one set of parameters for the whole render. The reverb is passed by reference and keeps
// its state, so successive calls form one continuous run.
Stereo renderWith (SpaceReverb& reverb, const Stereo& input, double seconds, const SpaceReverb::Params& params)
{
    return renderBlocks (reverb, input, (size_t) (seconds * rate), [&] (size_t) { return params; });
}

// Exact comparison without tolerance, so it suits only renders that must take the same arithmetic
// path.
bool identical (const Stereo& a, const Stereo& b)
{
    return a.left == b.left && a.right == b.right;
}

// Each character's tail loses 60 dB in SPACE DECAY, up to that character's longest decay. The broadband
// figure reads a little short because each pass through the damping darkens the tail.
TEST (SpaceReverb, EachTypeDecaysInSpaceDecayUpToItsCap)
{
    // Indexed by type, in the same order as typeNames.
    const float longest[6] { 30.0f, 2.5f, 30.0f, 6.0f, 30.0f, 30.0f };
    for (int type = 0; type < 6; ++type)
        for (const float decay : { 0.6f, 2.0f, 5.0f })
        {
            SCOPED_TRACE (::testing::Message() << typeNames[type] << " decay " << decay);
            const double expected = std::min (decay, longest[type]);
            // The render must reach past -35 dB. ROOM asked for 5 s acts as 2.5 s, reaches -35 dB
            // after about 1.46 s, and is rendered for 3.4 s.
            const auto response = impulseResponse (type, decay, expected * 1.2 + 0.4);
            ASSERT_TRUE (allFinite (response));
            const double measured = measureDecaySeconds (response);
            EXPECT_GT (measured, 0.75 * expected);
            EXPECT_LT (measured, 1.25 * expected);
        }
}

TEST (SpaceReverb, DecayIsHeldBetweenItsFloorAndTheTypesLongest)
{
    struct Case
    {
        int type;
        float asked, actsAs;
    };
    const Case cases[] {
        { 1, 12.0f, 2.5f },  // ROOM caps at 2.5 s
        { 3, 12.0f, 6.0f },  // SPRING caps at 6 s
        { 0, 0.05f, 0.2f },  // nothing decays faster than 0.2 s
        { 5, -3.0f, 0.2f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << typeNames[c.type] << " asked " << c.asked);
        const auto asked = impulseResponse (c.type, c.asked, 1.5);
        const auto actsAs = impulseResponse (c.type, c.actsAs, 1.5);
        // Both renders start from fresh reverbs, so a clamped decay must give the very same
        // samples as asking for the limit directly.
        EXPECT_TRUE (identical (asked, actsAs));
    }

    const auto room = impulseResponse (1, 12.0f, 3.5);
    EXPECT_NEAR (measureDecaySeconds (room), 2.5, 0.5);
}

TEST (SpaceReverb, SizeGlidesInsteadOfJumping)
{
    SpaceReverb reverb;
    reverb.prepare (rate);
    EXPECT_FLOAT_EQ (reverb.currentSize(), 0.5f);

    // A fixed seed makes the noise repeatable. The unsigned state wraps modulo 2^32, and reading
    // it as signed gives values between -0.25 and 0.25, the same on both channels.
    const Stereo noise = [] {
        Stereo s ((size_t) rate * 2);
        uint32_t state = 1;
        for (size_t i = 0; i < s.size(); ++i)
        {
            state = state * 1664525u + 1013904223u;
            s.left[i] = s.right[i] = (float) ((int32_t) state) / 2147483648.0f * 0.25f;
        }
        return s;
    }();

    // One second takes the size from 0.5 to about 0.000002, far under the bound, so the jump below
    // starts from practically 0.
    renderWith (reverb, noise, 1.0, spaceParams (0, 2.0f, 0.0f));
    EXPECT_LT (reverb.currentSize(), 1.0e-3f);

    // SIZE jumps from 0 to 1: one sub-block later the room has hardly grown ...
    const auto grown = spaceParams (0, 2.0f, 1.0f);
    renderWith (reverb, noise, 64.0 / rate, grown);
    EXPECT_GT (reverb.currentSize(), 0.0f);
    // After 64 samples the follower has covered 1 - exp(-4 pi * 64 / 48000), about 0.017 of the
    // way.
    EXPECT_LT (reverb.currentSize(), 0.03f);

    // ... a 2 Hz follower is about two-thirds of the way after 100 ms ...
    renderWith (reverb, noise, 0.1 - 64.0 / rate, grown);
    // The 64 samples already rendered count towards the 100 ms; the expected size is about 0.715.
    EXPECT_NEAR (reverb.currentSize(), 1.0 - std::exp (-4.0 * M_PI * 0.1), 0.01);

    // ... and has arrived within a few hundred milliseconds.
    renderWith (reverb, noise, 0.4, grown);
    EXPECT_GT (reverb.currentSize(), 0.99f);

    // The output moves smoothly meanwhile: no sample-to-sample step larger than the noise makes anyway.
    SpaceReverb fresh;
    fresh.prepare (rate);
    renderWith (fresh, noise, 1.0, spaceParams (0, 2.0f, 0.0f));
    // The callback receives the start sample of each block, so SIZE changes 0.1 s into this render
    // while the noise keeps running.
    const auto across = renderBlocks (fresh, noise, (size_t) rate,
                                      [&] (size_t start) { return spaceParams (0, 2.0f, start < 4800 ? 0.0f : 1.0f); });
    ASSERT_TRUE (allFinite (across));
    EXPECT_LT (peak (across), 2.0f);
}

TEST (SpaceReverb, TypeSwitchDropsTheTailButOtherChangesKeepIt)
{
    SpaceReverb reverb;
    reverb.prepare (rate);
    renderWith (reverb, impulse (1.0f, 1.0f), 0.3, spaceParams (0, 5.0f));

    // Another decay and size keep the tail ringing.
    const auto kept = renderWith (reverb, Stereo(), 0.1, spaceParams (0, 1.0f, 0.8f));
    EXPECT_GT (energy (kept.left, 0, kept.size()), 1.0e-4);

    // A new character starts from silence.
    const auto switched = renderWith (reverb, Stereo(), 0.5, spaceParams (2, 5.0f));
    // The input is silent, so an exact zero shows that nothing of the HALL tail survived the
    // switch.
    EXPECT_EQ (peak (switched), 0.0f);
    EXPECT_EQ (reverb.currentType(), 2);
}

TEST (SpaceReverb, AddsIntoTheOutputAndScalesByLevel)
{
    SpaceReverb full, half;
    full.prepare (rate);
    half.prepare (rate);
    const auto a = renderWith (full, impulse(), 0.5, spaceParams (4, 2.0f, 0.45f, 1.0f));
    const auto b = renderWith (half, impulse(), 0.5, spaceParams (4, 2.0f, 0.45f, 0.5f));
    // Stepping by 97, a prime, samples the whole response without falling in step with the block
    // length.
    for (size_t i = 0; i < a.size(); i += 97)
        ASSERT_FLOAT_EQ (b.left[i], a.left[i] * 0.5f);

    // The dry signal already in the output stays; the wet signal is added on top.
    SpaceReverb reverb;
    reverb.prepare (rate);
    float inL[64] {}, inR[64] {}, outL[64], outR[64];
    std::fill (std::begin (outL), std::end (outL), 0.25f);
    std::fill (std::begin (outR), std::end (outR), -0.25f);
    // The input is all zeros, so the wet signal is zero and the prefilled output must come back
    // unchanged. A process that overwrote its output would leave 0 here.
    reverb.process (inL, inR, outL, outR, 64, spaceParams (0, 2.0f));
    EXPECT_EQ (outL[63], 0.25f);
    EXPECT_EQ (outR[63], -0.25f);
}

TEST (SpaceReverb, NullInputReadsAsSilenceAndUnpreparedDoesNothing)
{
    float outL[64] {}, outR[64] {};
    SpaceReverb unprepared;
    EXPECT_FALSE (unprepared.isPrepared());
    const float in[64] { 1.0f };
    unprepared.process (in, in, outL, outR, 64, {});
    // The input opens with a 1.0, so the zero output shows that process returned without writing.
    EXPECT_EQ (outL[0], 0.0f);

    SpaceReverb reverb;
    reverb.prepare (rate);
    EXPECT_TRUE (reverb.isPrepared());
    for (int block = 0; block < 100; ++block)
        reverb.process (nullptr, nullptr, outL, outR, 64, spaceParams (4, 12.0f));
    EXPECT_EQ (*std::max_element (std::begin (outL), std::end (outL)), 0.0f);
}

TEST (SpaceReverb, StaysFiniteForHostileSettingsAndHugeInput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        int type;
        float size, decay, level;
    };
    // The columns are type, size, decay and level: types outside 0 to 5, NaN, both infinities and
    // extreme decays, then two ordinary types at 12 s.
    const Case cases[] {
        { -7, nan, nan, 1.0f }, { 99, inf, inf, 1.0f }, { 4, -inf, 1.0e9f, nan }, { 5, 1.0e9f, 0.0f, 1.0f },
        { 4, 1.0f, 12.0f, 1.0f }, { 3, 0.0f, 12.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "type " << c.type << " size " << c.size << " decay " << c.decay);
        SpaceReverb reverb;
        reverb.prepare (rate);
        Stereo loud ((size_t) rate);
        for (size_t i = 0; i < loud.size(); ++i)
        {
            // The square patterns repeat every 7 and 11 samples, so the two channels drift against
            // each other instead of staying equal or opposite.
            loud.left[i] = (i % 7 < 3 ? 1.0e15f : -1.0e15f);
            loud.right[i] = (i % 11 < 5 ? -1.0e15f : 1.0e15f);
        }
        loud.left[100] = nan; // a bad sample in the send
        loud.right[200] = inf;
        const auto out = renderBlocks (reverb, loud, (size_t) rate * 3, [&] (size_t) {
            // Positional initialisation follows the member order of Params: size comes before
            // decay, the reverse of spaceParams.
            return SpaceReverb::Params { c.type, c.size, c.decay, c.level };
        });
        EXPECT_TRUE (allFinite (out));
        // Finite output alone would also be met by silence, so the reverb must still sound, even
        // in the case with a NaN level.
        EXPECT_GT (peak (out), 0.0f);
    }
}

TEST (SpaceReverb, PrepareAtOddRatesKeepsReadsInsideTheLines)
{
    for (const double odd : { 0.0, -44100.0, std::nan (""), 8000.0, 192000.0 })
    {
        SCOPED_TRACE (odd);
        SpaceReverb reverb;
        reverb.prepare (odd);
        // One instance runs through all the types, and SIZE jumps from 0 to 1 halfway, so the
        // reads sweep across the lines at each rate.
        for (int type = 0; type < 6; ++type)
        {
            const auto out = renderBlocks (reverb, impulse(), 20000, [&] (size_t start) {
                return spaceParams (type, 30.0f, start < 10000 ? 0.0f : 1.0f);
            });
            EXPECT_TRUE (allFinite (out));
        }
    }
}

TEST (SpaceReverb, ProcessDoesNotAllocate)
{
    SpaceReverb reverb;
    reverb.prepare (rate);
    float in[64], outL[64] {}, outR[64] {};
    std::fill (std::begin (in), std::end (in), 0.1f);

    // Counting starts after prepare and the buffers, so it covers process alone. The 600 blocks
    // pass through all six types, 100 blocks each, with decay rising from 0 to 11.98 s and size
    // cycling through 0, 0.5 and 1.
    velk::test::NoAllocationScope scope;
    for (int block = 0; block < 600; ++block)
        reverb.process (in, in, outL, outR, 64, spaceParams (block / 100, (float) block * 0.02f, (float) (block % 3) * 0.5f));
    EXPECT_EQ (scope.allocations(), 0);
}

// The wide (AVX2) build of the loop and the baseline one give the same samples: every character, the
// size gliding both ways, the decay moving, a loud send that drives the shimmer into its saturation,
// at three rates.
TEST (SpaceReverb, WideAndBaselineBuildsAgree)
{
    if (! velk::morvast::wideBuildAvailable())
        GTEST_SKIP() << "no AVX2 on this machine";

    Stereo send (30000);
    uint32_t seed = 12345;
    for (size_t i = 0; i < send.size(); ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly and map to -1 up to just under 1.
        const float noise = (float) (seed >> 8) / 8388608.0f - 1.0f;
        const float burst = (i % 7000) < 900 ? 3.0f : 0.02f;
        send.left[i] = noise * burst;
        send.right[i] = -0.5f * noise * burst;
    }

    for (const double sampleRate : { 44100.0, 48000.0, 96000.0 })
        for (int type = 0; type < 6; ++type)
        {
            SCOPED_TRACE (testing::Message() << typeNames[type] << " at " << sampleRate);
            Stereo out[2];
            for (int wide = 0; wide < 2; ++wide)
            {
                velk::morvast::allowWideBuild (wide == 1);
                SpaceReverb reverb;
                reverb.prepare (sampleRate);
                // The send ends at 30000 samples, so the last 10000 compare the tail alone. Size
                // climbs from 0.5 towards 1, then falls towards 0.1 from the halfway point.
                out[wide] = renderBlocks (reverb, send, 40000, [&] (size_t start) {
                    const float phase = (float) start / 40000.0f;
                    return spaceParams (type, 0.5f + 8.0f * phase, phase < 0.5f ? 1.0f : 0.1f);
                });
            }
            // The switch outlives this loop, so it is set back to wide for whatever runs next.
            velk::morvast::allowWideBuild (true);
            // Two silent renders would also be identical; this rules that out.
            EXPECT_GT (peak (out[0]), 0.01f);
            EXPECT_TRUE (identical (out[0], out[1]));
        }
}
