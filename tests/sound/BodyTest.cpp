/*
 * Compares the resonator body and the soft clipper with plain versions of the same arithmetic.
 * ReferenceBody recomputes all coefficients on each call, so it shows whether Body's cached ones
 * go stale when inputs change one at a time. The update is checked twice: advance against a simple
 * loop over the modes, and run against advance one sample at a time. Coefficients, states and the
 * output of run must be equal exactly, because the expressions are the same; only sums taken in
 * another order get a tolerance. The remaining tests cover silent and dropped modes, softClip and
 * the level that heldGain predicts.
 */
#include "sound/Body.h"
#include "sound/SoftClip.h"
#include "support/EngineHarness.h"

#include <bit>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>

using velk::morvast::Body;
using velk::morvast::Part;
using velk::test::makeRichPart;

namespace
{
// The coefficients written out plainly, one mode after the other, every time.
struct ReferenceBody
{
    int count = 0;
    float c[32] {}, s[32] {}, inGain[32] {}, outGain[32] {}, freqHz[32] {};

    // The order of operations here is part of the test: expectSame asks for equal floats, so
    // rearranging an expression, even into a mathematically equal one, can make it fail.
    void set (const Part& part, double sampleRate, float frequency, float decayScale, float material, float position,
              float bright, float stretch, int modeCount, float damping, float maxDecay)
    {
        const float pi = 3.14159265358979f;
        // The mode count is limited by the request, the part and the 32 slots; a request of 33 on
        // a full part gives 32.
        const int n = std::clamp (std::min (modeCount, part.numModes), 0, 32);
        float k[32] {}, r[32] {};
        bool silent[32] {};
        for (int i = 0; i < n; ++i)
        {
            // stretch bends the ratios around the fundamental: with stretch 1 a ratio of 4 becomes
            // 4^1.25, about 5.66, while a ratio of 1 stays put. The floor of 0.01 keeps the base
            // of the power above zero.
            const float rho = std::pow (std::max (part.ratio[i], 0.01f), 1.0f + 0.25f * stretch);
            const float f = rho * frequency;
            // At 48 kHz the upper limit is 21600 Hz. A silent mode keeps its index but gets no
            // coefficients and is left out of the normalisation below.
            silent[i] = f < 15.0f || f > 0.45 * sampleRate;
            if (silent[i])
            {
                c[i] = s[i] = inGain[i] = outGain[i] = freqHz[i] = 0.0f;
                continue;
            }
            // material tilts the ring times by ratio and does nothing at 0.5, where the exponent
            // is zero; at 1 a mode of ratio 2 rings 2^0.8, about 1.74 times, as long. Full damping
            // leaves 8 % of the time.
            float t = std::pow (rho, (material - 0.5f) * 1.6f) * part.decay[i] * decayScale * (1.0f - 0.92f * damping);
            // A maxDecay of zero means no cap.
            if (0.0f < maxDecay && maxDecay < t)
                t = maxDecay;
            // The decay for one sample. Over t seconds the factors multiply to exp(-6.9078), about
            // 0.001, so t is the time to fall to a thousandth. The clamp keeps the divisor away
            // from zero.
            r[i] = std::exp (-6.9078f / (std::clamp (t, 0.005f, 60.0f) * (float) sampleRate));
            const float w = 2.0f * pi * f / (float) sampleRate;
            // c and s together turn the mode's state by w and shrink it by r on each sample.
            c[i] = r[i] * std::cos (w);
            s[i] = r[i] * std::sin (w);
            // The weight of a mode: bright tilts it by ratio, and the position factor runs from
            // 0.15 to 1, so no position removes a mode entirely. The sine uses the mode's index,
            // not its ratio.
            k[i] = std::pow (rho, 0.6f * bright) * part.amp[i]
                   * (0.15f + 0.85f * std::abs (std::sin ((float) (i + 1) * pi * (0.13f + 0.37f * position))));
            freqHz[i] = f;
        }
        float energy = 0.0f;
        for (int i = 0; i < n; ++i)
            if (! silent[i])
                energy += k[i] * k[i];
        // Scales the weights so that their squares add up to 0.16 squared, whatever the number of
        // sounding modes. The 1e-9 avoids a division by zero when all modes are silent.
        const float g = 0.16f / std::sqrt (1e-9f + energy);
        for (int i = 0; i < n; ++i)
        {
            if (silent[i])
                continue;
            inGain[i] = k[i] * g;
            // The root shrinks as r nears 1, so a mode that rings longer takes in less of the
            // continuous drive on each sample.
            outGain[i] = 3.0f * std::sqrt (1.0f - r[i] * r[i]) * k[i] * g;
        }
        // Needed because the object is reused with changing counts. The other arrays keep old
        // values past n, and expectSame does not look at them there.
        for (int i = n; i < 32; ++i)
            freqHz[i] = 0.0f;
        count = n;
    }
};

struct Inputs
{
    // Neutral starting values: material at its midpoint, no brightness, stretch or damping, and no
    // cap on the ring time.
    float frequency = 110.0f, decayScale = 1.0f, material = 0.5f, position = 0.3f, bright = 0.0f, stretch = 0.0f;
    int modes = 32;
    float damping = 0.0f, maxDecay = 0.0f;
};

// A failed ASSERT returns only from this function, so the caller has to look at HasFailure itself.
void expectSame (const Body& fast, const ReferenceBody& ref)
{
    ASSERT_EQ (fast.count, ref.count);
    for (int i = 0; i < ref.count; ++i)
    {
        // Same expressions in the same order: equal, not merely close.
        EXPECT_EQ (fast.c[i], ref.c[i]) << "mode " << i;
        EXPECT_EQ (fast.s[i], ref.s[i]) << "mode " << i;
        EXPECT_EQ (fast.inGain[i], ref.inGain[i]) << "mode " << i;
        EXPECT_EQ (fast.outGain[i], ref.outGain[i]) << "mode " << i;
        EXPECT_EQ (fast.freqHz[i], ref.freqHz[i]) << "mode " << i;
    }
    for (int i = ref.count; i < 32; ++i)
        EXPECT_EQ (fast.freqHz[i], 0.0f);
}
} // namespace

// The cached coefficients follow every single-input change exactly as a full recomputation would.
TEST (BodyCoefficients, CachedStagesMatchFullComputationThroughRandomChanges)
{
    // A fixed seed, so a round that diverges does so again on the next run.
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    Part partA = makeRichPart (97.0f, 32);
    Part partB = makeRichPart (230.0f, 19, 1.2f);

    // Both objects live through all the rounds. That is the point for fast: what it cached in
    // earlier rounds must not leak into later ones.
    Body fast;
    ReferenceBody ref;
    Inputs in;
    const Part* part = &partA;
    double rate = 48000.0;

    for (int round = 0; round < 400; ++round)
    {
        switch (rng() % 11)
        {
            case 0: in.frequency = 20.0f + 3000.0f * unit (rng); break;
            case 1: in.decayScale = 0.05f + 4.0f * unit (rng); break;
            case 2: in.material = unit (rng); break;
            case 3: in.position = unit (rng); break;
            case 4: in.bright = 2.0f * unit (rng) - 1.0f; break;
            case 5: in.stretch = 2.0f * unit (rng) - 1.0f; break;
            // Gives 0 to 33, so no modes at all and one more than the slots are both tried.
            case 6: in.modes = (int) (rng() % 34); break;
            case 7: in.damping = unit (rng); break;
            case 8: in.maxDecay = (rng() % 2) ? 0.0f : 0.03f + 3.0f * unit (rng); break;
            case 9: part = (part == &partA) ? &partB : &partA; break;
            // Edits the part in place: its address stays the same while a decay changes, so a
            // cache keyed on the pointer alone would miss it. When partB is in use, the edit only
            // matters after the next swap.
            case 10: partA.decay[rng() % 32] = 0.1f + 2.0f * unit (rng); rate = (rng() % 4 == 0) ? 44100.0 : 48000.0; break;
        }
        fast.set (*part, rate, in.frequency, in.decayScale, in.material, in.position, in.bright, in.stretch, in.modes,
                  in.damping, in.maxDecay);
        ref.set (*part, rate, in.frequency, in.decayScale, in.material, in.position, in.bright, in.stretch, in.modes,
                 in.damping, in.maxDecay);
        expectSame (fast, ref);
        if (HasFailure())
            FAIL() << "diverged at round " << round;
    }
}

TEST (BodyCoefficients, ModesOutsideTheAudibleBandAreSilent)
{
    const Part part = velk::test::makePart (100.0f, { { 0.1f, 1.0f, 1.0f }, { 1.0f, 1.0f, 1.0f }, { 250.0f, 1.0f, 1.0f } });
    Body body;
    body.set (part, 48000.0, 100.0f, 1.0f, 0.5f, 0.3f, 0.0f, 0.0f, 32, 0.0f, 0.0f);
    // The two silent modes still count, so the indices keep matching the part's own.
    ASSERT_EQ (body.count, 3);
    EXPECT_EQ (body.freqHz[0], 0.0f);   // 10 Hz
    EXPECT_EQ (body.inGain[0], 0.0f);
    EXPECT_FLOAT_EQ (body.freqHz[1], 100.0f);
    EXPECT_EQ (body.freqHz[2], 0.0f);   // 25 kHz, above 0.45 * rate
    EXPECT_EQ (body.c[2], 0.0f);
    // The one sounding mode carries the whole normalised weight.
    EXPECT_NEAR (body.inGain[1], 0.16f, 1e-5f);
}

TEST (BodyCoefficients, FewerModesClearTheDroppedStates)
{
    const Part part = makeRichPart (100.0f, 32);
    Body body;
    body.set (part, 48000.0, 100.0f, 1.0f, 0.5f, 0.3f, 0.0f, 0.0f, 32, 0.0f, 0.0f);
    // One impulse and then 99 samples without drive, so that the modes hold non-zero states when
    // the count drops.
    for (int t = 0; t < 100; ++t)
        body.advance (t == 0 ? 1.0f : 0.0f, 0.0f);
    body.set (part, 48000.0, 100.0f, 1.0f, 0.5f, 0.3f, 0.0f, 0.0f, 5, 0.0f, 0.0f);
    EXPECT_EQ (body.count, 5);
    for (int i = 5; i < 32; ++i)
    {
        // A state left behind could sound again once the count rises.
        EXPECT_EQ (body.re[i], 0.0f);
        EXPECT_EQ (body.im[i], 0.0f);
        EXPECT_EQ (body.freqHz[i], 0.0f);
    }
    // The modes that stay go on ringing: set must not clear them.
    EXPECT_NE (body.im[0], 0.0f);
}

// The grouped, pairwise-summed update against the plain one-mode-after-another loop.
TEST (BodyResonators, VectorUpdateMatchesPlainLoopWithinRounding)
{
    for (int modes : { 1, 7, 8, 13, 32 })
    {
        const Part part = makeRichPart (80.0f, modes);
        Body fast;
        fast.set (part, 48000.0, 80.0f, 1.0f, 0.5f, 0.3f, 0.2f, 0.1f, 32, 0.0f, 0.0f);
        // Copied after set, so both start with the same coefficients and the same states; from
        // here on the loop below updates plain by hand.
        Body plain = fast;

        std::mt19937 rng (3);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        double worst = 0.0;
        for (int t = 0; t < 20000; ++t)
        {
            // A short burst of noise on one drive and small sparse noise on the other, so both
            // gains are exercised and the modes then ring on.
            const float x = t < 50 ? noise (rng) : 0.0f;
            const float e = (t % 3 == 0) ? 0.01f * noise (rng) : 0.0f;
            const float a = fast.advance (x, e);

            float sum = 0.0f;
            for (int j = 0; j < plain.count; ++j)
            {
                const float re = plain.c[j] * plain.re[j] - plain.s[j] * plain.im[j] + plain.inGain[j] * x
                                 + plain.outGain[j] * e;
                // Uses the old re, so both new values have to be computed before either is stored.
                const float im = plain.s[j] * plain.re[j] + plain.c[j] * plain.im[j];
                plain.re[j] = re;
                plain.im[j] = im;
                sum += im;
            }
            // Each mode's state is computed identically; only the order of the final sum differs.
            for (int j = 0; j < plain.count; ++j)
                ASSERT_EQ (fast.im[j], plain.im[j]) << "modes " << modes << " t " << t;
            // The modes can cancel in the sum, which would make an error relative to the sum
            // itself look huge. The sum of magnitudes gives a steady scale, and the floor of 1e-30
            // keeps the division defined.
            float magnitude = 0.0f;
            for (int j = 0; j < plain.count; ++j)
                magnitude += std::abs (plain.im[j]);
            worst = std::max (worst, (double) std::abs (a - sum) / std::max (magnitude, 1e-30f));
        }
        // Rounding one float addition costs about 6e-8 relative, taken here for up to 32
        // additions: 1.92e-6.
        EXPECT_LT (worst, 32 * 6e-8) << modes << " modes";
    }
}

// A run of a sub-block, with the modes held in registers, against the same samples one advance at a
// time: the same bits, for every count of groups and every way of taking the drives.
TEST (BodyResonators, RunOfSamplesMatchesAdvanceSampleBySample)
{
    constexpr int n = 64;
    for (int modes : { 3, 8, 13, 24, 32 })
        for (int drives = 0; drives < 4; ++drives)
        {
            Body run;
            run.set (makeRichPart (70.0f, modes), 48000.0, 70.0f, 1.0f, 0.5f, 0.3f, 0.2f, 0.1f, 32, 0.0f, 0.0f);
            run.advance (1.0f, 0.0f);   // ringing from the start, so a run with no drive has work to do
            // Copied after the first advance, so both bodies are already ringing and in the same
            // state.
            Body step = run;

            // Each pair of modes and drives gets its own seed, since drives stays below 4.
            std::mt19937 rng ((unsigned) (modes * 4 + drives));
            std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
            for (int block = 0; block < 40; ++block)
            {
                // Drives with zeros among them (the dispatching advance skips those) and, in later
                // blocks, none at all: the state then rings on its own.
                float x[n], e[n], ran[n], stepped[n];
                for (int t = 0; t < n; ++t)
                {
                    x[t] = block < 10 && t % 5 == 0 ? noise (rng) : 0.0f;
                    e[t] = block < 20 && t % 3 != 0 ? 0.01f * noise (rng) : 0.0f;
                }
                // run hands each output to this callback together with its sample index.
                const auto keep = [&ran] (int t, float out) { ran[t] = out; };
                for (int t = 0; t < n; ++t)
                {
                    // The template flags say whether advance takes the first and the second drive;
                    // a drive switched off is passed as zero.
                    switch (drives)
                    {
                        case 0: stepped[t] = step.advance (x[t], e[t]); break;
                        case 1: stepped[t] = step.advance<false, true> (0.0f, e[t]); break;
                        case 2: stepped[t] = step.advance<true, false> (x[t], 0.0f); break;
                        default: stepped[t] = step.advance<false, false> (0.0f, 0.0f); break;
                    }
                }
                // The same four combinations as above, in the same order. A drive marked noDrive
                // gets a null pointer, so run must not read it.
                switch (drives)
                {
                    case 0: run.run<Body::driveWhenNonZero, Body::driveWhenNonZero> (x, e, n, keep); break;
                    case 1: run.run<Body::noDrive, Body::driveAlways> (nullptr, e, n, keep); break;
                    case 2: run.run<Body::driveAlways, Body::noDrive> (x, nullptr, n, keep); break;
                    default: run.run<Body::noDrive, Body::noDrive> (nullptr, nullptr, n, keep); break;
                }
                // Compares bits because == would accept 0 and -0 as equal.
                for (int t = 0; t < n; ++t)
                    ASSERT_EQ (std::bit_cast<uint32_t> (ran[t]), std::bit_cast<uint32_t> (stepped[t]))
                        << modes << " modes, drives " << drives << ", block " << block << ", sample " << t;
                // Goes over all slots, not just those in use, so a write past the active modes is
                // noticed too.
                for (int j = 0; j < Body::maxModes; ++j)
                {
                    ASSERT_EQ (std::bit_cast<uint32_t> (run.re[j]), std::bit_cast<uint32_t> (step.re[j]));
                    ASSERT_EQ (std::bit_cast<uint32_t> (run.im[j]), std::bit_cast<uint32_t> (step.im[j]));
                }
            }
            // The body must still ring after the last block, or the comparison would have been
            // between zeros.
            EXPECT_NE (run.im[0], 0.0f);
        }
}

TEST (SoftClip, ExponentialFormAgreesWithTanhToFloatRounding)
{
    for (float x = 0.0f; x < 12.0f; x += 0.000917f)
    {
        const float m = std::abs (x);
        // Unchanged below 0.8, then a tanh that approaches 1: an input of 1 gives 0.8 + 0.2 * tanh
        // (1), about 0.952. The factors 0.2 and 5 multiply to 1, so the slope has no kink at 0.8.
        const float plain = m < 0.8f ? x : 0.8f + 0.2f * std::tanh ((m - 0.8f) * 5.0f);
        ASSERT_NEAR (velk::morvast::softClip (x), plain, 1.2e-7f) << x;
        // Negative inputs are covered by symmetry, which has to hold exactly.
        ASSERT_EQ (velk::morvast::softClip (-x), -velk::morvast::softClip (x));
    }
    EXPECT_EQ (velk::morvast::softClip (std::numeric_limits<float>::infinity()), 1.0f);
    EXPECT_TRUE (std::isnan (velk::morvast::softClip (std::numeric_limits<float>::quiet_NaN())));
}

// A body held under a steady continuous drive settles where heldGain says: the figure the engine
// bounds the wired loop by. Short decays, so it settles within the run.
TEST (BodyHeld, SettlesWhereHeldGainSays)
{
    const Part part = makeRichPart (440.0f, 24, 0.1f);
    for (const float frequency : { 20.0f, 110.0f, 880.0f })
    {
        Body body;
        body.set (part, 48000.0, frequency, 1.0f, 0.5f, 0.3f, 0.0f, 0.0f, 32, 0.0f, 0.0f);
        ASSERT_GT (body.count, 0);
        float out = 0.0f;
        // Four seconds of a constant second drive of 1, long enough for the short rings to die
        // away and leave the settled level.
        for (int t = 0; t < 48000 * 4; ++t)
            out = body.advance<false, true> (0.0f, 1.0f);
        // A thousandth of the predicted value, plus a small absolute margin for values near zero.
        EXPECT_NEAR (out, body.heldGain(), 1e-3f * std::abs (body.heldGain()) + 1e-6f) << frequency << " Hz";
        EXPECT_GT (body.heldGain(), 0.0f);
    }

    // A body with no modes holds nothing.
    Body none;
    none.set (part, 48000.0, 440.0f, 1.0f, 0.5f, 0.3f, 0.0f, 0.0f, 0, 0.0f, 0.0f);
    EXPECT_EQ (none.heldGain(), 0.0f);
}
