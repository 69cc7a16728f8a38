#include "sound/SpaceReverb.h"

#include "sound/CircularLine.h"
#include "sound/EffectMath.h"
#include "sound/Pi.h"
#include "sound/WideBuild.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace velk::morvast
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
    clearContent();
    predelayWrite = 0;
    std::fill (std::begin (diffuserWrite), std::end (diffuserWrite), 0);
    std::fill (std::begin (lineWrite), std::end (lineWrite), 0);
    lfoPhase = 0.0;
    lfoPhase2 = 0.0;
    shimmerWrite = 0;
    shimmerPhase = 0.0;
    tail.holdsNothing();
}

// Everything that holds sound; the clocks and positions stay where they are.
void SpaceReverb::clearContent() noexcept
{
    std::fill (predelay.begin(), predelay.end(), 0.0f);
    for (auto& diffuser : diffusers)
        std::fill (diffuser.begin(), diffuser.end(), 0.0f);
    for (auto& line : lines)
        std::fill (line.begin(), line.end(), 0.0f);
    std::fill (std::begin (lineDamp), std::end (lineDamp), 0.0f);
    std::fill (std::begin (springX), std::end (springX), 0.0f);
    std::fill (std::begin (springY), std::end (springY), 0.0f);
    springLow = 0.0f;
    springBand = 0.0f;
    std::fill (shimmer.begin(), shimmer.end(), 0.0f);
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
    return softSaturate (2.0f * shimmerOut);   // the return is bounded at ±1
}

// The block's settings, worked out once from the parameters and the sample rate.
struct SpaceReverb::Block
{
    const Shape* shape = nullptr;
    float level = 0.0f;
    float sizeTarget = 0.0f;
    float sizeCoefficient = 0.0f;
    float dampCoefficient = 0.0f;
    float diffusion = 0.0f;
    int predelayLength = 0;
    int predelaySamples = 0;
    float springLowCoefficient = 0.0f;
    float springBandCoefficient = 0.0f;
    float shimmerHighCoefficient = 0.0f;
    float grainLength = 0.0f;
    double lfoStep = 0.0;
    double gainPerSample = 0.0;   // each line's gain is exp (delay × gainPerSample)

    // Per line, four lines to a vector (lines 0..3, then 4..7): samples per unit of room scale, how much
    // of each LFO moves it, how far it may reach, and its length.
    Double4 samplesPerScale[2] {};
    Double4 lfo1Depth[2] {};
    Double4 lfo2Depth[2] {};
    Double4 longestDelay[2] {};
    Double4 lengthAsDouble[2] {};
    Int4 length[2] {};
    int lineLength[8] {};
    float* line[8] {};
};

// Where the block's loop stands. The running state lives in locals for the block: stores into the lines
// could otherwise alias the members and force the compiler to reload them after every write.
struct SpaceReverb::Cursor
{
    float smoothedSize = 0.0f;
    double phase = 0.0;
    double phase2 = 0.0;
    int delayWrite = 0;
    int allpassWrite[4] {};
    int write[8] {};
    Float4 dampLow {}, dampHigh {}; // lines 0..3 and 4..7
    float* allpass[4] {};
    float* predelayLine = nullptr;
};

void SpaceReverb::process (const float* inL, const float* inR, float* outL, float* outR, int n, const Params& params)
{
    if (! prepared || n <= 0 || outL == nullptr || outR == nullptr)
        return;

    followType (params.type);
    const Block block = blockFor (params);
    if (tail.resting() && silent (inL, inR, n))
    {
        advanceClocks (n, block);   // silence into silence: only the clocks move on
        return;
    }
    tail.wake();

    Cursor cursor = takeCursor();
#if VELK_WIDE_BUILD
    if (wideBuildRuns())
        renderWide (inL, inR, outL, outR, n, block, cursor);
    else
#endif
        render<false> (inL, inR, outL, outR, n, block, cursor);
    keepCursor (cursor);
    watchTail (n);
}

void SpaceReverb::idle (int n, const Params& params) noexcept
{
    if (! prepared || ! tail.resting() || n <= 0)
        return;
    followType (params.type);
    advanceClocks (n, blockFor (params));
}

// Whether the send is silence as the loop hears it: its mid, with what is not finite taken as zero.
bool SpaceReverb::silent (const float* inL, const float* inR, int n) noexcept
{
    bool heard = false;
    for (int i = 0; i < n; ++i)
    {
        const float x = ((inL != nullptr ? inL[i] : 0.0f) + (inR != nullptr ? inR[i] : 0.0f)) * 0.5f;
        heard |= x != 0.0f && std::isfinite (x);
    }
    return ! heard;
}

// What n samples of render do to the running state when every line, filter and chain holds zeros and
// the send is silent: the same operations on the same values, so the numbers are the same. The size's
// glide stops at the first sample that leaves it unchanged; every later one would too.
void SpaceReverb::advanceClocks (int n, const Block& b) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float next = size + (b.sizeTarget - size) * b.sizeCoefficient;
        if (next == size)
            break;
        size = next;
    }
    for (int i = 0; i < n; ++i)
    {
        lfoPhase = wrapPhase (lfoPhase + b.lfoStep);
        lfoPhase2 = wrapPhase (lfoPhase2 + b.lfoStep * 1.53);
    }
    predelayWrite = (predelayWrite + n) % b.predelayLength;
    for (int d = 0; d < 4; ++d)
        diffuserWrite[d] = (diffuserWrite[d] + n) % diffuserLength[d];
    for (int j = 0; j < 8; ++j)
        lineWrite[j] = (lineWrite[j] + n) % b.lineLength[j];
    if (type == shimmerType)
    {
        shimmerWrite = (shimmerWrite + n) % (int) shimmer.size();
        for (int i = 0; i < n; ++i)
            shimmerPhase = wrapPhase (shimmerPhase + 1.0 / b.grainLength);
    }
}

// After a block: whether anything the block wrote lies above TailRest::level. Once nothing has for as long as
// the longest buffer, every stored sample was written since; with the filters as low, the tail is let go.
void SpaceReverb::watchTail (int n) noexcept
{
    if (! tail.allowed())
        return;

    const auto above = [n] (const std::vector<float>& buffer, int write)
    {
        const int length = (int) buffer.size();
        const int count = std::min (n, length);
        bool loud = false;
        for (int k = 0, at = write; k < count; ++k)
        {
            at = at == 0 ? length - 1 : at - 1;
            loud |= std::abs (buffer[(size_t) at]) > TailRest::level;
        }
        return loud;
    };
    bool loud = false;
    for (int j = 0; j < 8 && ! loud; ++j)
        loud = above (lines[(size_t) j], lineWrite[j]);
    for (int d = 0; d < 4 && ! loud; ++d)
        loud = above (diffusers[(size_t) d], diffuserWrite[d]);
    loud = loud || above (predelay, predelayWrite) || (type == shimmerType && above (shimmer, shimmerWrite));
    const int longest = (int) std::max ({ predelay.size(), shimmer.size(), lines[7].size() });
    if (! tail.quietFor (loud, n, longest))
        return;

    float held = std::max ({ std::abs (springLow), std::abs (springBand), std::abs (lastOut), std::abs (shimmerHigh),
                             std::abs (shimmerOut) });
    for (const float v : lineDamp)
        held = std::max (held, std::abs (v));
    for (int s = 0; s < 12; ++s)
        held = std::max ({ held, std::abs (springX[s]), std::abs (springY[s]) });
    if (held > TailRest::level)
        return;

    clearContent();
    tail.settle();
}

VELK_WIDE_TARGET void SpaceReverb::renderWide (const float* inL, const float* inR, float* outL, float* outR, int n,
                                               const Block& block, Cursor& cursor) noexcept
{
    render<true> (inL, inR, outL, outR, n, block, cursor);
}

template <bool wide>
void SpaceReverb::render (const float* inL, const float* inR, float* outL, float* outR, int n, const Block& block,
                          Cursor& cursor) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        float x = ((inL != nullptr ? inL[i] : 0.0f) + (inR != nullptr ? inR[i] : 0.0f)) * 0.5f;
        if (! std::isfinite (x))
            x = 0.0f; // one bad send sample must not poison the tail for good

        x = colourSend (x, block);
        x = predelayAndDiffuse (x, block, cursor);

        float left, right;
        recirculate<wide> (x, block, cursor, left, right);
        finishOutput (block, left, right);

        outL[i] += left * block.level;
        outR[i] += right * block.level;
    }
}

void SpaceReverb::followType (int requestedType) noexcept
{
    const int newType = std::clamp (requestedType, 0, 5);
    if (newType != type)
    {
        type = newType;
        reset();
    }
}

SpaceReverb::Block SpaceReverb::blockFor (const Params& params) noexcept
{
    Block b;
    const Shape& shape = shapes[type];
    b.shape = &shape;

    // A value that is not finite counts as missing and takes its default.
    const Params defaults;
    const float decay = std::isfinite (params.decay) ? params.decay : defaults.decay;
    const float sizeParam = std::isfinite (params.size) ? params.size : defaults.size;
    b.level = std::isfinite (params.level) ? params.level : defaults.level;

    float decaySeconds = std::min (decay, shape.longestDecay);
    if (decay < 0.2f)
        decaySeconds = 0.2f;

    b.sizeTarget = std::clamp (sizeParam, 0.0f, 1.0f);
    b.sizeCoefficient = (float) (1.0 - std::exp (-2.0 * twoPi / sampleRate));
    b.dampCoefficient = 1.0f - 0.85f * std::clamp (0.45f * shape.damping, 0.0f, 1.0f);
    b.diffusion = shape.diffusion;

    b.predelayLength = (int) predelay.size();
    b.predelaySamples = std::clamp ((int) (sampleRate * 12.0 / 1000.0), 0, b.predelayLength - 2);

    b.springLowCoefficient = (float) (1.0 - std::exp (-twoPi * 4200.0 / sampleRate));
    b.springBandCoefficient = (float) (1.0 - std::exp (-twoPi * 180.0 / sampleRate));
    b.shimmerHighCoefficient = (float) (1.0 - std::exp (-twoPi * 300.0 / sampleRate));
    b.grainLength = (float) (0.045 * sampleRate);
    b.lfoStep = (type == cloud ? 0.17 : 0.31) / sampleRate;

    for (int j = 0; j < 8; ++j)
    {
        const int half = j / 4, k = j % 4;
        b.samplesPerScale[half][k] = lineMs[j] * sampleRate / 1000.0;
        b.lfo1Depth[half][k] = b.lfo2Depth[half][k] = 0.0;
        if (type == cloud)
        {
            // Odd lines swing with the first LFO, even lines with the second.
            const double depth = (0.6 + 0.08 * j) * shape.modulation;
            if ((j & 1) != 0)
                b.lfo1Depth[half][k] = depth;
            else
                b.lfo2Depth[half][k] = depth;
        }
        b.lineLength[j] = (int) lines[(size_t) j].size();
        b.length[half][k] = b.lineLength[j];
        b.lengthAsDouble[half][k] = (double) b.lineLength[j];
        b.longestDelay[half][k] = (double) b.lineLength[j] - 4.0;
        b.line[j] = lines[(size_t) j].data();
    }
    if (type != cloud)
    {
        b.lfo1Depth[0][0] = shape.modulation;
        b.lfo2Depth[1][1] = shape.modulation;
    }

    // Each line loses 60 dB in decaySeconds: gain = 10^(-3 D / (rate T)) = exp(D × gainPerSample).
    b.gainPerSample = -3.0 * std::numbers::ln10 / (sampleRate * (double) decaySeconds);
    return b;
}

SpaceReverb::Cursor SpaceReverb::takeCursor() noexcept
{
    Cursor c;
    c.smoothedSize = size;
    c.phase = lfoPhase;
    c.phase2 = lfoPhase2;
    c.delayWrite = predelayWrite;
    for (int d = 0; d < 4; ++d)
    {
        c.allpassWrite[d] = diffuserWrite[d];
        c.allpass[d] = diffusers[(size_t) d].data();
    }
    for (int j = 0; j < 8; ++j)
        c.write[j] = lineWrite[j];
    std::memcpy (&c.dampLow, lineDamp, sizeof (c.dampLow));
    std::memcpy (&c.dampHigh, lineDamp + 4, sizeof (c.dampHigh));
    c.predelayLine = predelay.data();
    return c;
}

void SpaceReverb::keepCursor (const Cursor& c) noexcept
{
    size = c.smoothedSize;
    lfoPhase = c.phase;
    lfoPhase2 = c.phase2;
    predelayWrite = c.delayWrite;
    for (int d = 0; d < 4; ++d)
        diffuserWrite[d] = c.allpassWrite[d];
    for (int j = 0; j < 8; ++j)
        lineWrite[j] = c.write[j];
    std::memcpy (lineDamp, &c.dampLow, sizeof (c.dampLow));
    std::memcpy (lineDamp + 4, &c.dampHigh, sizeof (c.dampHigh));
}

float SpaceReverb::colourSend (float x, const Block& b) noexcept
{
    if (type == spring)
        renderSpringChain (x);
    else if (type == shimmerType)
        x += renderShimmer (b.shimmerHighCoefficient, b.grainLength);
    else
        shimmerOut = 0.0f;
    return x;
}

float SpaceReverb::predelayAndDiffuse (float x, const Block& b, Cursor& c) noexcept
{
    c.predelayLine[c.delayWrite] = x;
    int predelayRead = c.delayWrite - b.predelaySamples;
    if (predelayRead < 0)
        predelayRead += b.predelayLength;
    x = c.predelayLine[predelayRead];
    if (++c.delayWrite == b.predelayLength)
        c.delayWrite = 0;

    const float g = b.diffusion;
    for (int d = 0; d < 4; ++d)
    {
        float* diffuser = c.allpass[d];
        int& at = c.allpassWrite[d];
        const float v = -g * x + diffuser[at];
        diffuser[at] = x + g * v;
        if (++at == diffuserLength[d])
            at = 0;
        x = v;
    }
    return x;
}

// Four lines' reads and gain exponents. The wide build works on the four side by side, with the same
// operations in the same order on each line as the baseline build's loop: the numbers are the same.
template <bool wide>
void SpaceReverb::readLines (const Block& b, const Cursor& c, int half, double scale, double lfo1, double lfo2,
                             Float4& value, Float4& exponent) noexcept
{
    if constexpr (! wide)
    {
        for (int k = 0; k < 4; ++k)
        {
            const int j = 4 * half + k;
            double delay = b.samplesPerScale[half][k] * scale + b.lfo1Depth[half][k] * lfo1 + b.lfo2Depth[half][k] * lfo2;
            delay = std::clamp (delay, 2.0, b.longestDelay[half][k]);
            value[k] = readBehind (b.line[j], b.lineLength[j], c.write[j], delay);
            exponent[k] = (float) std::max (delay * b.gainPerSample, -87.0);
        }
        return;
    }

    Double4 delay = b.samplesPerScale[half] * scale + b.lfo1Depth[half] * lfo1 + b.lfo2Depth[half] * lfo2;
    const Double4 shortest = { 2.0, 2.0, 2.0, 2.0 };
    const Double4 longest = b.longestDelay[half];
    delay = delay < shortest ? shortest : (longest < delay ? longest : delay);   // std::clamp's order

    Int4 write;
    std::memcpy (&write, c.write + 4 * half, sizeof (write));
    Double4 position = __builtin_convertvector (write, Double4) - delay;
    position = position < 0.0 ? position + b.lengthAsDouble[half] : position;
    Int4 i0 = __builtin_convertvector (position, Int4);
    const Float4 t = __builtin_convertvector (position - __builtin_convertvector (i0, Double4), Float4);
    const Int4 length = b.length[half];
    i0 = i0 >= length ? i0 - length : i0;
    const Int4 i1 = i0 + 1 == length ? 0 : i0 + 1;

    Float4 at0, at1;
    for (int k = 0; k < 4; ++k)
    {
        const float* line = b.line[4 * half + k];
        at0[k] = line[i0[k]];
        at1[k] = line[i1[k]];
    }
    value = at0 + (at1 - at0) * t;

    const Double4 e = delay * b.gainPerSample;
    const Double4 floor = { -87.0, -87.0, -87.0, -87.0 };
    exponent = __builtin_convertvector (e < floor ? floor : e, Float4);   // std::max's order
}

template <bool wide>
void SpaceReverb::recirculate (float x, const Block& b, Cursor& c, float& left, float& right) noexcept
{
    c.smoothedSize += (b.sizeTarget - c.smoothedSize) * b.sizeCoefficient;
    const double scale = std::min (b.shape->base + b.shape->span * (double) c.smoothedSize, maxScale);

    const double lfo1 = sinTurns (c.phase);
    // The second sine runs 1.53 times as fast on its own phase: deriving it from the first
    // phase would make it jump each time that phase wraps, and the jump clicks in the tail.
    const double lfo2 = sinTurns (c.phase2 + 1.1 / twoPi);
    c.phase = wrapPhase (c.phase + b.lfoStep);
    c.phase2 = wrapPhase (c.phase2 + b.lfoStep * 1.53);

    // Reads first, then the damping and the gains, four lines at a time.
    Float4 valueLow, valueHigh, exponentLow, exponentHigh;
    readLines<wide> (b, c, 0, scale, lfo1, lfo2, valueLow, exponentLow);
    readLines<wide> (b, c, 1, scale, lfo1, lfo2, valueHigh, exponentHigh);
    c.dampLow += (valueLow - c.dampLow) * b.dampCoefficient;
    c.dampHigh += (valueHigh - c.dampHigh) * b.dampCoefficient;
    const Float4 tLow = c.dampLow * expNonPositive (exponentLow);
    const Float4 tHigh = c.dampHigh * expNonPositive (exponentHigh);
    const float t[8] { tLow[0], tLow[1], tLow[2], tLow[3], tHigh[0], tHigh[1], tHigh[2], tHigh[3] };

    // The 8 × 8 Hadamard mix (Sylvester's order) as three stages of sum-and-difference butterflies.
    const float a0 = t[0] + t[1], a1 = t[0] - t[1], a2 = t[2] + t[3], a3 = t[2] - t[3];
    const float a4 = t[4] + t[5], a5 = t[4] - t[5], a6 = t[6] + t[7], a7 = t[6] - t[7];
    const float b0 = a0 + a2, b1 = a1 + a3, b2 = a0 - a2, b3 = a1 - a3;
    const float b4 = a4 + a6, b5 = a5 + a7, b6 = a4 - a6, b7 = a5 - a7;
    const float m[8] { b0 + b4, b1 + b5, b2 + b6, b3 + b7, b0 - b4, b1 - b5, b2 - b6, b3 - b7 };

    const float mixNorm = (float) (1.0 / std::sqrt (8.0));
    for (int j = 0; j < 8; ++j)
    {
        b.line[j][c.write[j]] = m[j] * mixNorm + ((j & 1) == 0 ? injection : -injection) * x;
        if (++c.write[j] == b.lineLength[j])
            c.write[j] = 0;
    }

    left = outputGain * (t[0] + t[2] + t[4] + t[6]);
    right = outputGain * (t[1] + t[3] + t[5] + t[7]);
}

void SpaceReverb::finishOutput (const Block& b, float& left, float& right) noexcept
{
    const float mid = (left + right) * 0.5f;

    if (type == spring)
    {
        // The spring's narrow band: everything above 4.2 kHz and below 180 Hz is gone.
        springLow += (mid - springLow) * b.springLowCoefficient;
        springBand += (springLow - springBand) * b.springBandCoefficient;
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
}

} // namespace velk::morvast
