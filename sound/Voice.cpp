#include "sound/Voice.h"

#include "sound/Pi.h"
#include "sound/SoftClip.h"
#include "sound/WideBuild.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace velk::morvast
{

float DcBlocker::poleFor (float hz, double sampleRate) noexcept
{
    return (float) std::exp (-twoPi * (double) hz / sampleRate);
}

void Voice::seed (int index) noexcept
{
    noise.setSeed (index + 1);
    wireNoise.setSeed (index + 101);
}

void Voice::reset() noexcept
{
    active = false;
    strikerSounding = false;
    strikeCount = 0;
    sustain = 0.0f;
    lowpassState = 0.0f;
    wireFeedback = 0.0f;
    driveBlock.clear();
    outBlock.clear();
    level = 0.0f;
    quietSamples = 0;
    bodyA.clearState();
    bodyB.clearState();
    bodyA.forgetCoefficients();
    bodyB.forgetCoefficients();
}

void Voice::strike (float bodyAOut, float& x, float& y) noexcept
{
    const int n = strikeCount;

    if (grit > 0.0f && n <= 199)
        x += (1.0f - (float) n / 200.0f) * noiseSample() * grit * strikeGain * 0.35f;

    bool stops = true;
    switch (strikerType)
    {
        case hit:    stops = strikeHit (n, x); break;
        case mallet: stops = strikeMallet (n, x); break;
        case scrape: stops = strikeScrape (n, x, y); break;
        case bow:
        case breath: stops = strikeSustained (n, bodyAOut, y); break;
        case drop:   stops = strikeDrop (n, x); break;
        case touch:  stops = strikeTouch (n, x); break;
        default:     break;
    }

    x = softenImpulse (x);

    strikeCount = std::min (n, maxAge - 1) + 1;
    if (stops)
        strikerSounding = false;
}

// Each striker adds its sample `n` to the impulsive signal x or sets the continuous signal y, and
// answers whether it has finished.

bool Voice::strikeHit (int n, float& x) noexcept
{
    if (n > 400)
        return true;
    if (n == 0)
        x += (3.0f - 2.0f * hardness) * strikeGain;
    return false;
}

bool Voice::strikeMallet (int n, float& x) noexcept
{
    if (n > pulseLength + 400)
        return true;
    if (n < pulseLength)
        x += 2.0f * strikeGain * (piFloat / (float) pulseLength) * std::sin (piFloat * (float) n / (float) pulseLength);
    return false;
}

bool Voice::strikeScrape (int n, float& x, float& y) noexcept
{
    const int length = strikeLength;
    if (n >= length)
        return true;

    const float g = strikeGain;
    float m = std::min ((float) (length - n) / std::max (0.3f * (float) length, 1.0f),
                        std::min ((float) n / 240.0f, 1.0f));
    if (m < 0.0f)
        m = 0.0f;
    const float u = noise.nextFloat();
    if ((300.0f + 3000.0f * hardness) / 48000.0f > u)
        x += noiseSample() * g * 0.3f * m;
    y = m * noiseSample() * g * 0.08f;
    return false;
}

bool Voice::strikeSustained (int n, float bodyAOut, float& y) noexcept
{
    // Bowed and blown strikes swell while held (or within STRIKE TIME) and fade afterwards.
    const bool sustaining = held || n < strikeLength;
    if (sustaining)
        sustain += (strikeGain - sustain) * 0.0006f;
    else
        sustain += (0.0f - sustain) * 0.0004f;

    if (! sustaining && sustain < 0.0001f)
        return true;

    if (strikerType == bow)
    {
        const float d = 4.0f * (0.15f + 0.35f * hardness - 0.6f * bodyAOut);
        y = sustain * (0.45f * d * std::exp (0.5f - 0.5f * d * d) + (1.0f + 4.0f * grit) * 0.03f * noiseSample());
    }
    else
    {
        lowpassState += (noiseSample() - lowpassState) * lowpassCoefficient;
        y = lowpassState * sustain * 0.9f;
    }
    return false;
}

bool Voice::strikeDrop (int n, float& x) noexcept
{
    if (n < nextBounce)
        return false;

    x += bounceAmplitude * strikeGain * (2.0f - hardness);
    bounceInterval *= 0.7f;
    bounceAmplitude *= 0.72f;
    nextBounce = n + std::max (40, truncateInto (bounceInterval, 0, Voice::maxAge));
    return bounceAmplitude < 0.03f;
}

bool Voice::strikeTouch (int n, float& x) noexcept
{
    const Part* part = residuePart;
    const int recorded = part != nullptr ? std::min (part->residueLength, Part::maxResidue) : 0;
    const double q = (double) n * residueStep;
    // Compared before the cast: i + 1 >= length is q >= length - 1 for i = floor (q).
    if (recorded <= 0 || ! (q < (double) (recorded - 1)))
        return true;

    const int i = (int) q;
    const float* res = part->residue;
    x += (res[i] + (res[i + 1] - res[i]) * (float) (q - i)) * strikeGain * 0.14f;
    return false;
}

float Voice::softenImpulse (float x) noexcept
{
    // The impulsive signal is softened by the striker's lowpass; BREATH uses that lowpass for its noise.
    if (strikerType == breath)
        return x;

    const float o = lowpassState + (x - lowpassState) * lowpassCoefficient;
    lowpassState = o;
    const float h = hardness;
    return strikerType == touch ? x * (0.35f + 0.65f * h) + o * (0.65f - 0.65f * h) : o;
}

namespace
{
std::atomic<bool> bodyByBodyAllowed { true };
} // namespace

Voice::Pass Voice::begin (const VoiceControls& k, float* dest) const noexcept
{
    Pass p { dest, k.levelGain, dcPole, strikerType == scrape || strikerType == bow || strikerType == breath,
             k.bodyAOn, k.wireOn, k.wireType, k.buzzThreshold, k.wireBack, k.bLevel,
             3.0f * k.wireAmount, 0.7f * k.wireAmount, 2.0f * k.wireAmount,
             wireFeedback, bodyA.out, bodyB.out, driveBlock, outBlock };
    return p;
}

VoiceBlockResult Voice::end (const Pass& pass) noexcept
{
    wireFeedback = pass.wireFeedback;
    bodyA.out = pass.aOut;
    bodyB.out = pass.bOut;
    driveBlock = pass.driveBlock;
    outBlock = pass.outBlock;
    return { pass.peak, std::isfinite (pass.peak) && pass.poison == 0.0f };
}

// One sample of the voice: striker, BODY A, the wire and BODY B, the blockers and the clip.
void Voice::sample (Pass& pass, int t) noexcept
{
    float x, y;
    drive (pass, x, y);
    sampleDriven (pass, t, x, y);
}

// The striker's impulsive drive x and continuous drive y for one sample.
void Voice::drive (Pass& pass, float& x, float& y) noexcept
{
    x = 0.0f;
    y = 0.0f;
    if (strikerSounding)
    {
        strike (pass.aOut, x, y);
        // Only the rubbed and blown strikers have a continuous drive, and only while they sound:
        // once the striker stops, its drive is exactly nothing.
        if (pass.continuous)
            y = pass.driveBlock.process (y, pass.pole);
    }
}

bool Voice::drivesAhead() const noexcept
{
    return ! (strikerSounding && strikerType == bow);
}

// The rest of a sample, from the striker's drives on.
void Voice::sampleDriven (Pass& pass, int t, float x, float y) noexcept
{
    float a;
    if (pass.bodyAOn)
    {
        a = bodyA.count > 0 ? bodyA.advance (x, y + pass.wireFeedback) : 0.0f;
        pass.aOut = a;
    }
    else
    {
        a = (x + y) * 0.5f;
    }

    float signal = a;
    if (pass.wireOn)
    {
        float b = 0.0f;
        bool advanced = true;
        switch (pass.wireType)
        {
            case 0:
                b = bodyB.count > 0 ? bodyB.advance<false, true> (0.0f, pass.leanGain * a) : 0.0f;
                break;
            case 1:
                b = bodyB.count > 0 ? bodyB.advance (pass.sympathyStrike * x, pass.sympathyGain * a) : 0.0f;
                break;
            case 2:
            {
                const float drive = buzzDrive (a, pass.buzzThreshold);
                b = bodyB.count > 0 ? bodyB.advance<true, false> (drive, 0.0f) : 0.0f;
                break;
            }
            default:
                advanced = false;
                break;
        }
        if (advanced)
            pass.bOut = b;

        const float w = softClip (pass.wireBack * b * 0.8f);
        pass.wireFeedback = 0.3f * w;
        signal = a + pass.bLevel * b;
    }
    else
    {
        pass.wireFeedback = 0.0f;
    }

    // The bare striker (BODY A off) is left exact: its only lasting drive was blocked above.
    if (pass.bodyAOn)
        signal = pass.outBlock.process (signal, pass.pole);
    pass.dest[t] = signal;
}

// The level and clip, the peak and the check for numbers that are not finite, over the sub-block's
// signal in `dest`. Nothing of it feeds back, so it runs after the samples instead of inside their
// loop, and a sub-block that never reaches the clip's bend (the usual one) runs eight samples at a time.
// The numbers are those of softClip (signal * level) sample by sample, and so are the peak and the
// verdict: below the bend the clip passes its input unchanged, every value is finite, and the largest
// of a set of finite numbers does not depend on the order they are compared in.
void Voice::finishOutput (Pass& pass, int n) noexcept
{
    float* const d = pass.dest;
    const float g = pass.levelGain;
    int calm = 0;
    for (int t = 0; t < n; ++t)
        calm += std::abs (d[t] * g) < 0.8f ? 1 : 0;

    if (calm == n)
    {
        float lane[8] {};
        int t = 0;
        for (; t + 8 <= n; t += 8)
            for (int l = 0; l < 8; ++l)
            {
                const float v = d[t + l] * g;
                d[t + l] = v;
                lane[l] = std::max (lane[l], std::abs (v));
            }
        for (; t < n; ++t)
        {
            const float v = d[t] * g;
            d[t] = v;
            lane[0] = std::max (lane[0], std::abs (v));
        }
        for (float m : lane)
            pass.peak = std::max (pass.peak, m);
        return;
    }

    for (int t = 0; t < n; ++t)
    {
        const float signal = d[t];
        const float v = softClip (signal * g);
        d[t] = v;
        pass.peak = std::max (pass.peak, std::abs (v));
        pass.poison += (signal + v) * 0.0f;
    }
}

bool Voice::runsBodyByBody (const Pass& pass) const noexcept
{
    // With WIRE BACK at zero the return is 0.3 softClip (0 * b * 0.8), a zero, for any finite b (a b
    // that is not finite spoils the voice's block either way). Only the bowed striker hears BODY A.
    const bool oneWay = ! pass.wireOn || pass.wireBack == 0.0f || pass.wireType < 0 || pass.wireType > 2;
    return pass.bodyAOn && oneWay && ! (strikerSounding && strikerType == bow);
}

namespace
{
// The end of a voice's sample that runs sample by sample: BODY B's share and the output blocker, into
// `dest` for finishOutput. Kept in locals for the sub-block.
struct VoiceOutput
{
    float* dest;
    float pole, bLevel;
    bool withB;
    DcBlocker block;

    __attribute__ ((always_inline)) inline void operator() (int t, float a, float b) noexcept
    {
        const float signal = withB ? a + bLevel * b : a;
        dest[t] = block.process (signal, pole);
    }
};

// What the body runs hand each sample to: they are built into the run's loop (a call there, from
// the wide build into code built for the baseline, would cost more than the sample).
struct KeepA
{
    float* a;
    __attribute__ ((always_inline)) inline void operator() (int t, float out) noexcept { a[t] = out; }
};

struct FinishA
{
    float* a;
    VoiceOutput* output;
    __attribute__ ((always_inline)) inline void operator() (int t, float out) noexcept
    {
        a[t] = out;
        (*output) (t, out, 0.0f);
    }
};

struct FinishB
{
    const float* a;
    VoiceOutput* output;
    float lastB = 0.0f;
    __attribute__ ((always_inline)) inline void operator() (int t, float b) noexcept
    {
        lastB = b;
        (*output) (t, a[t], b);
    }
};
} // namespace

// The same numbers as n calls of sample(), in stages: the striker's drive for the whole sub-block,
// then BODY A, then BODY B, each finishing its samples as it goes.
void Voice::renderBodyByBody (Pass& pass, int n) noexcept
{
    if (n <= 0)
        return;
    float x[maxSamples], e[maxSamples], a[maxSamples];
    bool driven = false;
    for (int t = 0; t < n; ++t)
    {
        float xt = 0.0f;
        float yt = 0.0f;
        if (strikerSounding)
        {
            strike (pass.aOut, xt, yt);
            if (pass.continuous)
                yt = pass.driveBlock.process (yt, pass.pole);
        }
        // The return held from before this sub-block reaches the first sample only; after it the
        // return is a zero (see runsBodyByBody), which leaves any drive as it is.
        x[t] = xt;
        e[t] = t == 0 ? yt + pass.wireFeedback : yt;
        driven = driven || xt != 0.0f || e[t] != 0.0f;
    }

    const bool wireValid = pass.wireType >= 0 && pass.wireType <= 2;
    const bool bRuns = pass.wireOn && wireValid && bodyB.count > 0;
    VoiceOutput output { pass.dest, pass.pole, pass.bLevel, pass.wireOn, pass.outBlock };

    // BODY A, finishing each sample at once when BODY B takes no part in it. Mostly it rings on its
    // own, and that run is built without the drive's tests.
    KeepA keepA { a };
    FinishA finishA { a, &output };
    constexpr auto whenNonZero = Body::driveWhenNonZero;
    if (bodyA.count > 0)
    {
        if (bRuns && driven)
            bodyA.run<whenNonZero, whenNonZero> (x, e, n, keepA);
        else if (bRuns)
            bodyA.run<Body::noDrive, Body::noDrive> (x, e, n, keepA);
        else if (driven)
            bodyA.run<whenNonZero, whenNonZero> (x, e, n, finishA);
        else
            bodyA.run<Body::noDrive, Body::noDrive> (x, e, n, finishA);
    }
    else
    {
        std::fill (a, a + n, 0.0f);
        if (! bRuns)
            for (int t = 0; t < n; ++t)
                output (t, 0.0f, 0.0f);
    }

    FinishB finish { a, &output };
    if (bRuns)
    {
        switch (pass.wireType)
        {
            case 0:
                for (int t = 0; t < n; ++t)
                    e[t] = pass.leanGain * a[t];
                bodyB.run<Body::noDrive, Body::driveAlways> (nullptr, e, n, finish);
                break;
            case 1:
                for (int t = 0; t < n; ++t)
                {
                    x[t] = pass.sympathyStrike * x[t];
                    e[t] = pass.sympathyGain * a[t];
                }
                bodyB.run<Body::driveWhenNonZero, Body::driveWhenNonZero> (x, e, n, finish);
                break;
            default:
                for (int t = 0; t < n; ++t)
                    x[t] = buzzDrive (a[t], pass.buzzThreshold);
                bodyB.run<Body::driveAlways, Body::noDrive> (x, nullptr, n, finish);
                break;
        }
    }
    else if (pass.wireOn && wireValid && pass.wireType == 2)
    {
        for (int t = 0; t < n; ++t)
            buzzDrive (a[t], pass.buzzThreshold);   // the buzz draws its noise even with no modes to drive
    }

    // What the loop sample by sample would have left: the last outputs and the wire's last return.
    pass.aOut = a[n - 1];
    if (pass.wireOn && wireValid)
        pass.bOut = finish.lastB;
    pass.wireFeedback = pass.wireOn ? 0.3f * softClip (pass.wireBack * finish.lastB * 0.8f) : 0.0f;
    pass.outBlock = output.block;
}

// The variant number only keeps the two builds of the loop apart; the code is the same. Each voice's
// numbers depend on its own state alone, so running two in one loop changes none of them.
template <int variant>
void Voice::renderJobs (Job* jobs, int count, int n) noexcept
{
    // Voices that can run body by body do so; the rest run two at a time, sample by sample.
    Job* paired[maxJobs];
    int pairedCount = 0;
    const bool bodyByBody = bodyByBodyAllowed.load (std::memory_order_relaxed);
    for (int j = 0; j < count; ++j)
    {
        Voice& voice = *jobs[j].voice;
        Pass pass = voice.begin (*jobs[j].controls, jobs[j].dest);
        if (bodyByBody && voice.runsBodyByBody (pass))
        {
            voice.renderBodyByBody (pass, n);
            finishOutput (pass, n);
            jobs[j].result = voice.end (pass);
        }
        else
        {
            paired[pairedCount++] = jobs + j;
        }
    }

    int j = 0;
    for (; j + 1 < pairedCount; j += 2)
    {
        Voice& first = *paired[j]->voice;
        Voice& second = *paired[j + 1]->voice;
        Pass one = first.begin (*paired[j]->controls, paired[j]->dest);
        Pass two = second.begin (*paired[j + 1]->controls, paired[j + 1]->dest);
        if (bodyByBody && ! first.strikerSounding && ! second.strikerSounding)
        {
            // Both strikers are silent for the whole sub-block: their drives are exactly nothing,
            // and the loop is built knowing it.
            for (int t = 0; t < n; ++t)
            {
                first.sampleDriven (one, t, 0.0f, 0.0f);
                second.sampleDriven (two, t, 0.0f, 0.0f);
            }
        }
        else if (bodyByBody && first.drivesAhead() && second.drivesAhead())
        {
            // Neither striker listens to its BODY A: their drives for the sub-block come first, and
            // the loop that waits on the wires is left with no calls in it.
            float x1[maxSamples], y1[maxSamples], x2[maxSamples], y2[maxSamples];
            for (int t = 0; t < n; ++t)
                first.drive (one, x1[t], y1[t]);
            for (int t = 0; t < n; ++t)
                second.drive (two, x2[t], y2[t]);
            for (int t = 0; t < n; ++t)
            {
                first.sampleDriven (one, t, x1[t], y1[t]);
                second.sampleDriven (two, t, x2[t], y2[t]);
            }
        }
        else
        {
            for (int t = 0; t < n; ++t)
            {
                first.sample (one, t);
                second.sample (two, t);
            }
        }
        finishOutput (one, n);
        finishOutput (two, n);
        paired[j]->result = first.end (one);
        paired[j + 1]->result = second.end (two);
    }
    if (j < pairedCount)
    {
        Voice& last = *paired[j]->voice;
        Pass pass = last.begin (*paired[j]->controls, paired[j]->dest);
        if (bodyByBody && ! last.strikerSounding)
        {
            for (int t = 0; t < n; ++t)
                last.sampleDriven (pass, t, 0.0f, 0.0f);
        }
        else if (bodyByBody && last.drivesAhead())
        {
            float x[maxSamples], y[maxSamples];
            for (int t = 0; t < n; ++t)
                last.drive (pass, x[t], y[t]);
            for (int t = 0; t < n; ++t)
                last.sampleDriven (pass, t, x[t], y[t]);
        }
        else
        {
            for (int t = 0; t < n; ++t)
                last.sample (pass, t);
        }
        finishOutput (pass, n);
        paired[j]->result = last.end (pass);
    }
}

bool Voice::wideRendererAvailable() noexcept { return wideBuildAvailable(); }
void Voice::allowWideRenderer (bool allowed) noexcept { allowWideBuild (allowed); }
void Voice::allowBodyByBody (bool allowed) noexcept { bodyByBodyAllowed.store (allowed, std::memory_order_relaxed); }

void Voice::renderAll (Job* jobs, int count, int n) noexcept
{
    for (; count > maxJobs; count -= maxJobs, jobs += maxJobs)
        renderAll (jobs, maxJobs, n);

#if VELK_WIDE_BUILD
    if (wideBuildRuns())
        return renderJobsWide (jobs, count, n);
#endif
    renderJobs<0> (jobs, count, n);
}

VoiceBlockResult Voice::render (const VoiceControls& k, float* dest, int n) noexcept
{
    Job job { this, &k, dest, {} };
    renderAll (&job, 1, n);
    return job.result;
}

VELK_WIDE_TARGET void Voice::renderJobsWide (Job* jobs, int count, int n) noexcept
{
    renderJobs<1> (jobs, count, n);
}

} // namespace velk::morvast
