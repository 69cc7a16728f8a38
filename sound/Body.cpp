#include "sound/Body.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velk::morvast
{

namespace
{
constexpr float pi = 3.14159265358979f;
constexpr float twoPi = 2.0f * pi;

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
    const int n = std::clamp (std::min (modeCount, part.numModes), 0, maxModes);
    const int previous = count;

    if (n > 0)
    {
        // Which stages have to be redone. Exact comparisons: any change, however small, recomputes,
        // so the result is always what a full computation from these inputs gives.
        const bool fresh = ! cache.valid || cache.n != n || count != n || cache.sampleRate != sampleRate;
        const bool ratios = fresh || cache.stretch != stretch || ! sameValues (part.ratio, cache.ratio, n);
        const bool tilts = ratios || cache.material != material || ! sameValues (part.decay, cache.decay, n);
        const bool weights = ratios || cache.bright != bright || cache.position != position
                             || ! sameValues (part.amp, cache.amp, n);
        const bool pitches = ratios || cache.frequency != frequency;
        const bool radii = tilts || fresh || cache.decayScale != decayScale || cache.damping != damping
                           || cache.maxDecay != maxDecay;

        if (! (weights || pitches || radii))
            return;   // nothing moved: the coefficients in place are already the answer

        const float rate = (float) sampleRate;

        if (ratios)
        {
            const float exponent = 1.0f + 0.25f * stretch;
            for (int i = 0; i < n; ++i)
                cache.rho[i] = std::pow (std::max (part.ratio[i], 0.01f), exponent);
        }

        if (tilts)
        {
            const float exponent = (material - 0.5f) * 1.6f;
            for (int i = 0; i < n; ++i)
                cache.tilt[i] = std::pow (cache.rho[i], exponent) * part.decay[i];
        }

        if (weights)
        {
            const float exponent = 0.6f * bright;
            const float spacing = 0.13f + 0.37f * position;
            for (int i = 0; i < n; ++i)
                cache.weight[i] = std::pow (cache.rho[i], exponent) * part.amp[i]
                                  * (0.15f + 0.85f * std::abs (std::sin ((float) (i + 1) * pi * spacing)));
        }

        if (pitches)
        {
            for (int i = 0; i < n; ++i)
            {
                const float f = cache.rho[i] * frequency;
                const bool silent = f < 15.0f || f > 0.45 * sampleRate;
                cache.silent[i] = silent;
                freqHz[i] = silent ? 0.0f : f;
                if (! silent)
                {
                    const float w = twoPi * f / rate;
                    cache.cosW[i] = std::cos (w);
                    cache.sinW[i] = std::sin (w);
                }
            }
        }

        if (radii)
        {
            const float felt = 1.0f - 0.92f * damping;
            for (int i = 0; i < n; ++i)
            {
                float t = cache.tilt[i] * decayScale * felt;
                if (0.0f < maxDecay && maxDecay < t)
                    t = maxDecay;
                cache.radius[i] = std::exp (-6.9078f / (std::clamp (t, 0.005f, 60.0f) * rate));
            }
        }

        float energy = 0.0f;
        for (int i = 0; i < n; ++i)
            if (! cache.silent[i])
                energy += cache.weight[i] * cache.weight[i];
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
            outGain[i] = 3.0f * std::sqrt (1.0f - r * r) * cache.weight[i] * norm;
        }

        cache.valid = true;
        cache.n = n;
        cache.sampleRate = sampleRate;
        cache.frequency = frequency;
        cache.decayScale = decayScale;
        cache.material = material;
        cache.position = position;
        cache.bright = bright;
        cache.stretch = stretch;
        cache.damping = damping;
        cache.maxDecay = maxDecay;
        std::memcpy (cache.ratio, part.ratio, sizeof (float) * (size_t) n);
        std::memcpy (cache.decay, part.decay, sizeof (float) * (size_t) n);
        std::memcpy (cache.amp, part.amp, sizeof (float) * (size_t) n);
    }
    else
    {
        cache.n = 0;
    }

    // Modes no longer in use fall silent and stay inert in the padded vector lanes.
    for (int i = n; i < previous; ++i)
        re[i] = im[i] = 0.0f;
    for (int i = n; i < maxModes; ++i)
    {
        freqHz[i] = 0.0f;
        c[i] = s[i] = inGain[i] = outGain[i] = 0.0f;
    }
    count = n;
    heldKnown = false;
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
                lane[l] += outGain[j] * s[j] / (oneMinusC * oneMinusC + s[j] * s[j]);
            }
        held = sumLanes (lane);
        heldKnown = true;
    }
    return held;
}

} // namespace velk::morvast
