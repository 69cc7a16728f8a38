/*
 * Turns a part and the pad's controls into coefficients for a bank of decaying resonators. The
 * work runs as a chain: ratios are stretched first, decays, weights and pitches build on them, and
 * radii build on the decays. Each stage keeps its result in the cache, and a last step combines
 * them into the arrays that the header's per-sample loops read. The stage order matters, because a
 * later stage reads what an earlier one left. The steady-state gain is worked out from the
 * finished coefficients on demand.
 */
#include "sound/Body.h"
#include "sound/Pi.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velk::morvast
{

namespace
{

// Compares bits, not numbers: 0 and -0 count as different, and a NaN with the same bits counts as
// equal.
bool sameValues (const float* a, const float* b, int n) noexcept
{
    return std::memcmp (a, b, sizeof (float) * (size_t) n) == 0;
}
} // namespace

void Body::clearState() noexcept
{
    std::fill (std::begin (re), std::end (re), 0.0f);
    std::fill (std::begin (im), std::end (im), 0.0f);
    out = 0.0f;
}

void Body::set (const Part& part, double sampleRate, float frequency, float decayScale, float material,
                float position, float bright, float stretch, int modeCount, float damping, float maxDecay) noexcept
{
    // Bounds the loops by the arrays: a negative count becomes 0, and anything above 32 becomes
    // 32.
    const int n = std::clamp (std::min (modeCount, part.numModes), 0, maxModes);
    const int previous = count;

    if (n > 0)
    {
        const Shape shape { sampleRate, frequency, decayScale, material, position, bright, stretch, damping, maxDecay };
        const Stages redo = stagesToRedo (part, shape, n);
        // Ratios and tilts need no test of their own, since redone ratios force the weights and
        // pitches, and redone tilts force the radii.
        if (! (redo.weights || redo.pitches || redo.radii))
            return;   // nothing moved: the coefficients in place are already the answer

        if (redo.ratios)
            stretchRatios (part, shape, n);
        if (redo.tilts)
            tiltDecays (part, shape, n);
        if (redo.weights)
            weighModes (part, shape, n);
        if (redo.pitches)
            tunePitches (shape, n);
        if (redo.radii)
            setRadii (shape, n);
        writeCoefficients (n);
        remember (part, shape, n);
    }
    else
    {
        // The coefficients are about to be zeroed, so the cache must not match the next call that
        // has modes.
        cache.n = 0;
    }

    silenceModesFrom (n, previous);
    count = n;
    heldKnown = false;
}

Body::Stages Body::stagesToRedo (const Part& part, const Shape& shape, int n) const noexcept
{
    // Exact comparisons: any change, however small, recomputes, so the result is always what a full
    // computation from these inputs gives.
    const bool fresh = ! cache.valid || cache.n != n || count != n || cache.sampleRate != shape.sampleRate;
    Stages redo;
    redo.ratios = fresh || cache.stretch != shape.stretch || ! sameValues (part.ratio, cache.ratio, n);
    redo.tilts = redo.ratios || cache.material != shape.material || ! sameValues (part.decay, cache.decay, n);
    redo.weights = redo.ratios || cache.bright != shape.bright || cache.position != shape.position
                   || ! sameValues (part.amp, cache.amp, n);
    redo.pitches = redo.ratios || cache.frequency != shape.frequency;
    redo.radii = redo.tilts || fresh || cache.decayScale != shape.decayScale || cache.damping != shape.damping
                 || cache.maxDecay != shape.maxDecay;
    return redo;
}

void Body::stretchRatios (const Part& part, const Shape& shape, int n) noexcept
{
    // Stretch 0 keeps the ratios; at 1 the exponent is 1.25, so a ratio of 4 becomes about 5.66
    // while a ratio of 1 stays put. The 0.01 floor keeps the power finite for zero or negative
    // ratios.
    const float exponent = 1.0f + 0.25f * shape.stretch;
    for (int i = 0; i < n; ++i)
        cache.rho[i] = std::pow (std::max (part.ratio[i], 0.01f), exponent);
}

void Body::tiltDecays (const Part& part, const Shape& shape, int n) noexcept
{
    // Material 0.5 leaves the decays alone. At 1 the exponent is 0.8, so a mode at ratio 2 rings
    // about 1.74 times as long; at 0 it rings about 0.57 times as long.
    const float exponent = (shape.material - 0.5f) * 1.6f;
    for (int i = 0; i < n; ++i)
        cache.tilt[i] = std::pow (cache.rho[i], exponent) * part.decay[i];
}

void Body::weighModes (const Part& part, const Shape& shape, int n) noexcept
{
    const float exponent = 0.6f * shape.bright;
    // Position 1 gives a spacing of 0.5, where the sine vanishes for every second mode; the 0.15
    // floor keeps those faintly present.
    const float spacing = 0.13f + 0.37f * shape.position;
    for (int i = 0; i < n; ++i)
        cache.weight[i] = std::pow (cache.rho[i], exponent) * part.amp[i]
                          * (0.15f + 0.85f * std::abs (std::sin ((float) (i + 1) * piFloat * spacing)));
}

void Body::tunePitches (const Shape& shape, int n) noexcept
{
    const float rate = (float) shape.sampleRate;
    for (int i = 0; i < n; ++i)
    {
        const float f = cache.rho[i] * shape.frequency;
        // At 48 kHz the upper limit is 21600 Hz, below Nyquist. A silent mode keeps its old sine
        // and cosine, which are not read while it is silent.
        const bool silent = f < 15.0f || f > 0.45 * shape.sampleRate;
        cache.silent[i] = silent;
        freqHz[i] = silent ? 0.0f : f;
        if (! silent)
        {
            const float w = twoPiFloat * f / rate;
            cache.cosW[i] = std::cos (w);
            cache.sinW[i] = std::sin (w);
        }
    }
}

void Body::setRadii (const Shape& shape, int n) noexcept
{
    const float rate = (float) shape.sampleRate;
    const float felt = 1.0f - 0.92f * shape.damping;
    for (int i = 0; i < n; ++i)
    {
        // Full damping leaves 8% of the ring time. A `maxDecay` of 0 or less means no cap.
        float t = cache.tilt[i] * shape.decayScale * felt;
        if (0.0f < shape.maxDecay && shape.maxDecay < t)
            t = shape.maxDecay;
        // 6.9078 is ln 1000, so a mode falls by 60 dB in t seconds. The lower clamp keeps t
        // positive and thus the radius below 1, without which the mode would not die away.
        cache.radius[i] = std::exp (-6.9078f / (std::clamp (t, 0.005f, 60.0f) * rate));
    }
}

// The resonators' coefficients and gains from the cached stages, normalised to a steady loudness.
void Body::writeCoefficients (int n) noexcept
{
    // Silent modes are left out, so those still sounding share the whole level. A pitch move can
    // change which modes are silent, and with them every gain.
    float energy = 0.0f;
    for (int i = 0; i < n; ++i)
        if (! cache.silent[i])
            energy += cache.weight[i] * cache.weight[i];
    // Two sounding modes of weight 1 give a norm of about 0.113. The tiny term avoids dividing by
    // zero when all weights are 0.
    const float norm = 0.16f / std::sqrt (1e-9f + energy);

    for (int i = 0; i < n; ++i)
    {
        if (cache.silent[i])
        {
            c[i] = s[i] = inGain[i] = outGain[i] = 0.0f;
            continue;
        }
        const float r = cache.radius[i];
        c[i] = r * cache.cosW[i];
        s[i] = r * cache.sinW[i];
        inGain[i] = cache.weight[i] * norm;
        // The root shrinks as the radius nears 1, offsetting the energy that a long-ringing mode
        // gathers under a continuous drive.
        outGain[i] = 3.0f * std::sqrt (1.0f - r * r) * cache.weight[i] * norm;
    }
}

void Body::remember (const Part& part, const Shape& shape, int n) noexcept
{
    cache.valid = true;
    cache.n = n;
    cache.sampleRate = shape.sampleRate;
    cache.frequency = shape.frequency;
    cache.decayScale = shape.decayScale;
    cache.material = shape.material;
    cache.position = shape.position;
    cache.bright = shape.bright;
    cache.stretch = shape.stretch;
    cache.damping = shape.damping;
    cache.maxDecay = shape.maxDecay;
    // The first n values suffice, because a different n redoes every stage.
    std::memcpy (cache.ratio, part.ratio, sizeof (float) * (size_t) n);
    std::memcpy (cache.decay, part.decay, sizeof (float) * (size_t) n);
    std::memcpy (cache.amp, part.amp, sizeof (float) * (size_t) n);
}

// Modes no longer in use fall silent and stay inert in the padded vector lanes.
void Body::silenceModesFrom (int n, int previous) noexcept
{
    // Going from 10 modes to 5 clears states 5 to 9; those from `previous` up are already zero.
    // Left alone, they could sound again once the count grew.
    for (int i = n; i < previous; ++i)
        re[i] = im[i] = 0.0f;
    for (int i = n; i < maxModes; ++i)
    {
        freqHz[i] = 0.0f;
        c[i] = s[i] = inGain[i] = outGain[i] = 0.0f;
    }
}

float Body::heldGain() const noexcept
{
    if (! heldKnown)
    {
        // Over every lane, padding included: a silent mode (c = s = 0) adds exactly nothing, so the
        // loop needs no branch and vectorises. Single precision is ample for the bound it serves.
        float lane[laneWidth] {};
        for (int g = 0; g < maxModes / laneWidth; ++g)
            for (int l = 0; l < laneWidth; ++l)
            {
                const int j = g * laneWidth + l;
                const float oneMinusC = 1.0f - c[j];
                // Setting re' = re and im' = im in the update with a drive of 1 and solving for im
                // gives this term.
                lane[l] += outGain[j] * s[j] / (oneMinusC * oneMinusC + s[j] * s[j]);
            }
        held = sumLanes (lane);
        heldKnown = true;
    }
    return held;
}

} // namespace velk::morvast
