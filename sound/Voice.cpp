#include "sound/Voice.h"

#include "sound/Pi.h"
#include "sound/SoftClip.h"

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
#if defined(__x86_64__) && defined(__GNUC__)
 #define VELK_WIDE_RENDERER 1
bool detectWide() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
}
#else
 #define VELK_WIDE_RENDERER 0
bool detectWide() noexcept { return false; }
#endif

const bool wideAvailable = detectWide();
std::atomic<bool> wideAllowed { true };
} // namespace

Voice::Pass Voice::begin (const VoiceControls& k, float* dest) const noexcept
{
    return { k, dest, k.levelGain, k.wireAmount, dcPole, strikerType == scrape || strikerType == bow || strikerType == breath };
}

VoiceBlockResult Voice::finish (const Pass& pass) noexcept
{
    return { pass.peak, std::isfinite (pass.peak) && pass.poison == 0.0f };
}

// One sample of the voice: striker, BODY A, the wire and BODY B, the blockers and the clip.
void Voice::sample (Pass& pass, int t) noexcept
{
    const VoiceControls& k = pass.k;
    float x = 0.0f;
    float y = 0.0f;
    if (strikerSounding)
    {
        strike (bodyA.out, x, y);
        // Only the rubbed and blown strikers have a continuous drive, and only while they sound:
        // once the striker stops, its drive is exactly nothing.
        if (pass.continuous)
            y = driveBlock.process (y, pass.pole);
    }

    float a;
    if (k.bodyAOn)
    {
        a = bodyA.count > 0 ? bodyA.advance (x, y + wireFeedback) : 0.0f;
        bodyA.out = a;
    }
    else
    {
        a = (x + y) * 0.5f;
    }

    float signal = a;
    if (k.wireOn)
    {
        const float amount = pass.amount;
        float b = 0.0f;
        bool advanced = true;
        switch (k.wireType)
        {
            case 0:
                b = bodyB.count > 0 ? bodyB.advance<false, true> (0.0f, 3.0f * amount * a) : 0.0f;
                break;
            case 1:
                b = bodyB.count > 0 ? bodyB.advance (0.7f * amount * x, 2.0f * amount * a) : 0.0f;
                break;
            case 2:
            {
                const float e = std::abs (a) - k.buzzThreshold;
                float drive = 0.0f;
                if (e > 0.0f)
                    drive = 3.0f * (2.0f * wireNoise.nextFloat() - 1.0f) * e * (a < 0.0f ? -1.0f : 1.0f);
                b = bodyB.count > 0 ? bodyB.advance<true, false> (drive, 0.0f) : 0.0f;
                break;
            }
            default:
                advanced = false;
                break;
        }
        if (advanced)
            bodyB.out = b;

        const float w = softClip (k.wireBack * b * 0.8f);
        wireFeedback = 0.3f * w;
        signal = a + k.bLevel * b;
    }
    else
    {
        wireFeedback = 0.0f;
    }

    // The bare striker (BODY A off) is left exact: its only lasting drive was blocked above.
    if (k.bodyAOn)
        signal = outBlock.process (signal, pass.pole);
    const float v = softClip (signal * pass.levelGain);
    pass.dest[t] = v;
    pass.peak = std::max (pass.peak, std::abs (v));
    pass.poison += (signal + v) * 0.0f;
}

// The variant number only keeps the two builds of the loop apart; the code is the same. Each voice's
// numbers depend on its own state alone, so running two in one loop changes none of them.
template <int variant>
void Voice::renderJobs (Job* jobs, int count, int n) noexcept
{
    int j = 0;
    for (; j + 1 < count; j += 2)
    {
        Voice& first = *jobs[j].voice;
        Voice& second = *jobs[j + 1].voice;
        Pass one = first.begin (*jobs[j].controls, jobs[j].dest);
        Pass two = second.begin (*jobs[j + 1].controls, jobs[j + 1].dest);
        for (int t = 0; t < n; ++t)
        {
            first.sample (one, t);
            second.sample (two, t);
        }
        jobs[j].result = finish (one);
        jobs[j + 1].result = finish (two);
    }
    if (j < count)
    {
        Voice& last = *jobs[j].voice;
        Pass pass = last.begin (*jobs[j].controls, jobs[j].dest);
        for (int t = 0; t < n; ++t)
            last.sample (pass, t);
        jobs[j].result = finish (pass);
    }
}

bool Voice::wideRendererAvailable() noexcept { return wideAvailable; }
void Voice::allowWideRenderer (bool allowed) noexcept { wideAllowed.store (allowed, std::memory_order_relaxed); }

void Voice::renderAll (Job* jobs, int count, int n) noexcept
{
#if VELK_WIDE_RENDERER
    if (wideAvailable && wideAllowed.load (std::memory_order_relaxed))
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

#if VELK_WIDE_RENDERER
__attribute__ ((target ("avx2")))
#endif
void Voice::renderJobsWide (Job* jobs, int count, int n) noexcept
{
    renderJobs<1> (jobs, count, n);
}

} // namespace velk::morvast
