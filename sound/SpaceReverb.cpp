#include "sound/SpaceReverb.h"

#include "sound/EffectMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace velk
{

namespace
{
    // Base lengths of the eight feedback lines in ms: mutually prime-ish so their echoes never line up.
    constexpr double lineMs[8] { 29.7, 37.1, 41.1, 43.7, 53.3, 59.1, 67.9, 73.1 };

    // Allpass diffuser lengths in ms, in the order the signal passes them.
    constexpr double diffuserMs[4] { 4.77, 3.59, 12.73, 9.31 };

    // Largest room scale: the lines are sized for it, leaving 60 samples of margin for the modulation.
    constexpr double maxScale = 2.2;

    struct Shape
    {
        double base;         // room scale at SIZE 0
        double span;         // scale added at SIZE 1
        float diffusion;     // allpass gain of the diffusers
        float modulation;    // delay modulation depth in samples
        float damping;       // how strongly each pass darkens the tail
        float longestDecay;  // the character's cap on SPACE DECAY, seconds
    };

    constexpr int spring = 3, shimmerType = 4, cloud = 5;

    constexpr Shape shapes[6] {
        { 0.40, 1.80, 0.65f, 6.0f, 1.00f, 30.0f },  // HALL
        { 0.22, 0.55, 0.60f, 2.0f, 1.15f, 2.5f },   // ROOM
        { 0.35, 0.75, 0.78f, 3.0f, 0.35f, 30.0f },  // PLATE
        { 0.18, 0.30, 0.55f, 1.0f, 0.60f, 6.0f },   // SPRING
        { 0.60, 1.55, 0.70f, 8.0f, 0.70f, 30.0f },  // SHIMMER
        { 0.80, 1.40, 0.80f, 28.0f, 0.90f, 30.0f }, // CLOUD
    };

    constexpr float springAllpassGain = 0.62f;
    constexpr float injection = 0.35f;
    constexpr float outputGain = 0.3f;
    constexpr float shimmerReturn = 0.7f;

    // Reads a circular line `delay` samples behind `write`, linearly interpolated; the index is kept
    // inside the line even when rounding lands the wrapped position exactly on its length.
    inline float readBehind (const float* line, int length, int write, double delay) noexcept
    {
        double position = (double) write - delay;
        if (position < 0.0)
            position += (double) length;
        int i0 = (int) position;
        const float t = (float) (position - (double) i0);
        if (i0 >= length)
            i0 -= length;
        const int i1 = i0 + 1 == length ? 0 : i0 + 1;
        return line[i0] + (line[i1] - line[i0]) * t;
    }

    // Odd soft saturation that bounds the shimmer's return at ±1.
    inline float softSaturate (float v) noexcept
    {
        const float y = std::clamp (v, -3.0f, 3.0f);
        return y * (y * y + 27.0f) / (9.0f * y * y + 27.0f);
    }
} // namespace

void SpaceReverb::prepare (double newSampleRate)
{
    sampleRate = (std::isfinite (newSampleRate) && newSampleRate > 0.0) ? newSampleRate : 44100.0;

    predelay.assign ((size_t) (sampleRate * 0.26) + 8, 0.0f);

    for (int d = 0; d < 4; ++d)
    {
        diffuserLength[d] = std::max (1, (int) std::round (sampleRate * diffuserMs[d] / 1000.0));
        diffusers[(size_t) d].assign ((size_t) diffuserLength[d], 0.0f);
    }

    for (int j = 0; j < 8; ++j)
        lines[(size_t) j].assign ((size_t) (sampleRate * (maxScale * lineMs[j]) / 1000.0) + 64, 0.0f);

    shimmer.assign ((size_t) (sampleRate * 0.1) + 8, 0.0f);

    reset();
    prepared = true;
}

void SpaceReverb::reset()
{
    std::fill (predelay.begin(), predelay.end(), 0.0f);
    predelayWrite = 0;

    for (int d = 0; d < 4; ++d)
    {
        std::fill (diffusers[(size_t) d].begin(), diffusers[(size_t) d].end(), 0.0f);
        diffuserWrite[d] = 0;
    }

    for (int j = 0; j < 8; ++j)
    {
        std::fill (lines[(size_t) j].begin(), lines[(size_t) j].end(), 0.0f);
        lineWrite[j] = 0;
        lineDamp[j] = 0.0f;
    }

    lfoPhase = 0.0;
    lfoPhase2 = 0.0;
    std::fill (std::begin (springX), std::end (springX), 0.0f);
    std::fill (std::begin (springY), std::end (springY), 0.0f);
    springLow = 0.0f;
    springBand = 0.0f;

    std::fill (shimmer.begin(), shimmer.end(), 0.0f);
    shimmerWrite = 0;
    shimmerPhase = 0.0;
    lastOut = 0.0f;
    shimmerHigh = 0.0f;
    shimmerOut = 0.0f;
}

void SpaceReverb::renderSpringChain (float& x) noexcept
{
    // Twelve first-order allpasses smear the high frequencies later than the low: the spring's chirp.
    for (int s = 0; s < 12; ++s)
    {
        const float y = -springAllpassGain * x + springX[s] + springAllpassGain * springY[s];
        springX[s] = x;
        springY[s] = y;
        x = y;
    }
}

float SpaceReverb::renderShimmer (float shimmerHighCoefficient, float grainLength) noexcept
{
    // Two overlapping grains whose delay shrinks by one sample per sample read the reverb's last
    // output back at twice the speed: one octave up.
    const int length = (int) shimmer.size();
    shimmer[(size_t) shimmerWrite] = lastOut;

    float sum = 0.0f;
    for (const double offset : { 0.0, 0.5 })
    {
        const double phase = wrapPhase (shimmerPhase + offset);
        const double delay = (1.0 - phase) * grainLength + 2.0;
        const float window = (float) (1.0 - std::abs (2.0 * phase - 1.0));
        sum += readBehind (shimmer.data(), length, shimmerWrite, delay) * window;
    }

    if (++shimmerWrite == length)
        shimmerWrite = 0;
    shimmerPhase = wrapPhase (shimmerPhase + 1.0 / grainLength);

    shimmerHigh += (sum - shimmerHigh) * shimmerHighCoefficient;
    shimmerOut = sum - shimmerHigh;
    return softSaturate (2.0f * shimmerOut);
}

void SpaceReverb::process (const float* inL, const float* inR, float* outL, float* outR, int n, const Params& params)
{
    if (! prepared || n <= 0 || outL == nullptr || outR == nullptr)
        return;

    const int newType = std::clamp (params.type, 0, 5);
    if (newType != type)
    {
        type = newType;
        reset();
    }

    const Shape& shape = shapes[type];

    // A value that is not finite counts as missing and takes its default.
    const Params defaults;
    const float decay = std::isfinite (params.decay) ? params.decay : defaults.decay;
    const float sizeParam = std::isfinite (params.size) ? params.size : defaults.size;
    const float level = std::isfinite (params.level) ? params.level : defaults.level;

    float decaySeconds = std::min (decay, shape.longestDecay);
    if (decay < 0.2f)
        decaySeconds = 0.2f;

    const double twoPi = 2.0 * std::numbers::pi;
    const float sizeTarget = std::clamp (sizeParam, 0.0f, 1.0f);
    const float sizeCoefficient = (float) (1.0 - std::exp (-2.0 * twoPi / sampleRate));
    const float dampCoefficient = 1.0f - 0.85f * std::clamp (0.45f * shape.damping, 0.0f, 1.0f);
    const float g = shape.diffusion;

    const int predelayLength = (int) predelay.size();
    const int predelaySamples = std::clamp ((int) (sampleRate * 12.0 / 1000.0), 0, predelayLength - 2);

    const float springLowCoefficient = (float) (1.0 - std::exp (-twoPi * 4200.0 / sampleRate));
    const float springBandCoefficient = (float) (1.0 - std::exp (-twoPi * 180.0 / sampleRate));
    const float shimmerHighCoefficient = (float) (1.0 - std::exp (-twoPi * 300.0 / sampleRate));
    const float grainLength = (float) (0.045 * sampleRate);
    const double lfoStep = (type == cloud ? 0.17 : 0.31) / sampleRate;

    // Per line: samples per unit of room scale, how much of each LFO moves it, and how far it may reach.
    double samplesPerScale[8], lfo1Depth[8], lfo2Depth[8], longestDelay[8];
    int lineLength[8];
    float* line[8];
    for (int j = 0; j < 8; ++j)
    {
        samplesPerScale[j] = lineMs[j] * sampleRate / 1000.0;
        lfo1Depth[j] = lfo2Depth[j] = 0.0;
        if (type == cloud)
            ((j & 1) != 0 ? lfo1Depth[j] : lfo2Depth[j]) = (0.6 + 0.08 * j) * shape.modulation;
        lineLength[j] = (int) lines[(size_t) j].size();
        longestDelay[j] = (double) lineLength[j] - 4.0;
        line[j] = lines[(size_t) j].data();
    }
    if (type != cloud)
    {
        lfo1Depth[0] = shape.modulation;
        lfo2Depth[5] = shape.modulation;
    }

    // Each line loses 60 dB in decaySeconds: gain = 10^(-3 D / (rate T)) = exp(D × gainPerSample).
    const double gainPerSample = -3.0 * std::numbers::ln10 / (sampleRate * (double) decaySeconds);
    const float mixNorm = (float) (1.0 / std::sqrt (8.0));

    // The running state lives in locals for the block: stores into the lines could otherwise alias
    // the members and force the compiler to reload them after every write.
    float smoothedSize = size;
    double phase = lfoPhase;
    double phase2 = lfoPhase2;
    int delayWrite = predelayWrite;
    int allpassWrite[4] { diffuserWrite[0], diffuserWrite[1], diffuserWrite[2], diffuserWrite[3] };
    int write[8];
    for (int j = 0; j < 8; ++j)
        write[j] = lineWrite[j];
    Float4 dampLow, dampHigh; // lines 0..3 and 4..7
    std::memcpy (&dampLow, lineDamp, sizeof (dampLow));
    std::memcpy (&dampHigh, lineDamp + 4, sizeof (dampHigh));
    float* allpass[4];
    for (int d = 0; d < 4; ++d)
        allpass[d] = diffusers[(size_t) d].data();
    float* const predelayLine = predelay.data();

    for (int i = 0; i < n; ++i)
    {
        smoothedSize += (sizeTarget - smoothedSize) * sizeCoefficient;
        const double scale = std::min (shape.base + shape.span * (double) smoothedSize, maxScale);

        float x = ((inL != nullptr ? inL[i] : 0.0f) + (inR != nullptr ? inR[i] : 0.0f)) * 0.5f;
        if (! std::isfinite (x))
            x = 0.0f; // one bad send sample must not poison the tail for good

        if (type == spring)
            renderSpringChain (x);
        else if (type == shimmerType)
            x += renderShimmer (shimmerHighCoefficient, grainLength);
        else
            shimmerOut = 0.0f;

        predelayLine[delayWrite] = x;
        int predelayRead = delayWrite - predelaySamples;
        if (predelayRead < 0)
            predelayRead += predelayLength;
        x = predelayLine[predelayRead];
        if (++delayWrite == predelayLength)
            delayWrite = 0;

        for (int d = 0; d < 4; ++d)
        {
            float* diffuser = allpass[d];
            int& at = allpassWrite[d];
            const float v = -g * x + diffuser[at];
            diffuser[at] = x + g * v;
            if (++at == diffuserLength[d])
                at = 0;
            x = v;
        }

        const double lfo1 = sinTurns (phase);
        // The second sine runs 1.53 times as fast on its own phase: deriving it from the first
        // phase would make it jump each time that phase wraps, and the jump clicks in the tail.
        const double lfo2 = sinTurns (phase2 + 1.1 / twoPi);
        phase = wrapPhase (phase + lfoStep);
        phase2 = wrapPhase (phase2 + lfoStep * 1.53);

        // Reads first, then the damping and the gains four lines at a time.
        alignas (16) float value[8], gainExponent[8];
        for (int j = 0; j < 8; ++j)
        {
            double delay = samplesPerScale[j] * scale + lfo1Depth[j] * lfo1 + lfo2Depth[j] * lfo2;
            delay = std::clamp (delay, 2.0, longestDelay[j]);
            value[j] = readBehind (line[j], lineLength[j], write[j], delay);
            gainExponent[j] = (float) std::max (delay * gainPerSample, -87.0);
        }

        Float4 valueLow, valueHigh, exponentLow, exponentHigh;
        std::memcpy (&valueLow, value, sizeof (valueLow));
        std::memcpy (&valueHigh, value + 4, sizeof (valueHigh));
        std::memcpy (&exponentLow, gainExponent, sizeof (exponentLow));
        std::memcpy (&exponentHigh, gainExponent + 4, sizeof (exponentHigh));
        dampLow += (valueLow - dampLow) * dampCoefficient;
        dampHigh += (valueHigh - dampHigh) * dampCoefficient;
        const Float4 tLow = dampLow * expNonPositive (exponentLow);
        const Float4 tHigh = dampHigh * expNonPositive (exponentHigh);
        const float t[8] { tLow[0], tLow[1], tLow[2], tLow[3], tHigh[0], tHigh[1], tHigh[2], tHigh[3] };

        // The 8 × 8 Hadamard mix (Sylvester's order) as three stages of sum-and-difference butterflies.
        const float a0 = t[0] + t[1], a1 = t[0] - t[1], a2 = t[2] + t[3], a3 = t[2] - t[3];
        const float a4 = t[4] + t[5], a5 = t[4] - t[5], a6 = t[6] + t[7], a7 = t[6] - t[7];
        const float b0 = a0 + a2, b1 = a1 + a3, b2 = a0 - a2, b3 = a1 - a3;
        const float b4 = a4 + a6, b5 = a5 + a7, b6 = a4 - a6, b7 = a5 - a7;
        const float m[8] { b0 + b4, b1 + b5, b2 + b6, b3 + b7, b0 - b4, b1 - b5, b2 - b6, b3 - b7 };

        for (int j = 0; j < 8; ++j)
        {
            line[j][write[j]] = m[j] * mixNorm + ((j & 1) == 0 ? injection : -injection) * x;
            if (++write[j] == lineLength[j])
                write[j] = 0;
        }

        float left = outputGain * (t[0] + t[2] + t[4] + t[6]);
        float right = outputGain * (t[1] + t[3] + t[5] + t[7]);
        const float mid = (left + right) * 0.5f;

        if (type == spring)
        {
            // The spring's narrow band: everything above 4.2 kHz and below 180 Hz is gone.
            springLow += (mid - springLow) * springLowCoefficient;
            springBand += (springLow - springBand) * springBandCoefficient;
            const float band = (springLow - springBand) * 1.4f;
            const float side = (left - right) * 0.5f;
            left = band + side * 0.5f;
            right = band - side * 0.5f;
            lastOut = band;
        }
        else
        {
            lastOut = mid;
            if (type == shimmerType)
            {
                left += shimmerReturn * shimmerOut;
                right += shimmerReturn * shimmerOut;
            }
        }

        outL[i] += left * level;
        outR[i] += right * level;
    }

    size = smoothedSize;
    lfoPhase = phase;
    lfoPhase2 = phase2;
    predelayWrite = delayWrite;
    for (int d = 0; d < 4; ++d)
        diffuserWrite[d] = allpassWrite[d];
    for (int j = 0; j < 8; ++j)
        lineWrite[j] = write[j];
    std::memcpy (lineDamp, &dampLow, sizeof (dampLow));
    std::memcpy (lineDamp + 4, &dampHigh, sizeof (dampHigh));
}

} // namespace velk
