#pragma once

#include "sound/Part.h"

namespace velk::morvast
{

// One resonating body: up to 32 two-pole resonators whose frequencies, decays and weights come from a
// part reshaped by the pad's controls. Arrays are structure-of-arrays in groups of eight so that the
// per-sample update vectorises; modes at index `count` and above hold zero state and zero coefficients.
struct Body
{
    static constexpr int maxModes = 32;
    static constexpr int laneWidth = 8;   // modes updated together; the arrays are padded to it

    int count = 0;
    alignas (32) float c[maxModes] {};        // r * cos(w)
    alignas (32) float s[maxModes] {};        // r * sin(w)
    alignas (32) float re[maxModes] {};
    alignas (32) float im[maxModes] {};       // the body's output is the sum of these
    alignas (32) float inGain[maxModes] {};   // weight of the impulsive excitation
    alignas (32) float outGain[maxModes] {};  // weight of the continuous excitation
    alignas (32) float freqHz[maxModes] {};   // 0 for silent modes and beyond `count`
    float out = 0.0f;                         // last output sample

    // Fills the coefficients. Only the stages whose inputs changed since the previous call are
    // recomputed, so a sounding voice refreshed every sub-block costs a few comparisons unless a
    // control moves; the numbers are the same as a full recomputation.
    void set (const Part& part, double sampleRate, float frequency, float decayScale, float material,
              float position, float bright, float stretch, int modeCount, float damping, float maxDecay) noexcept;

    // What the output settles to under a steady continuous drive of 1: the sum of outGain s / ((1-c)^2 + s^2)
    // (low modes dominate it, each giving about outGain / w). Worked out when first asked after the
    // coefficients change, since only a voice whose wire feeds back needs it.
    float heldGain() const noexcept;

    // Zeroes the resonator states and the output (coefficients stay).
    void clearState() noexcept;

    // Makes the next `set` recompute everything (after a new rate or a reset).
    void forgetCoefficients() noexcept { cache.valid = false; }

    // Groups of eight modes that the update has to touch.
    int activeGroups() const noexcept { return (count + laneWidth - 1) / laneWidth; }

    // Advances every mode by one sample: re' = c re - s im + inGain x + outGain e, im' = s re + c im;
    // returns the sum of the new im (summed pairwise, which differs from a running sum only by rounding).
    // The template flags drop the excitation terms when they are known to be zero.
    template <bool withImpulse, bool withContinuous>
    __attribute__ ((always_inline)) inline float advance (float x, float e) noexcept
    {
        float lane[laneWidth] {};
        const int groups = activeGroups();
        for (int g = 0; g < groups; ++g)
        {
            const int base = g * laneWidth;
            for (int l = 0; l < laneWidth; ++l)
            {
                const int j = base + l;
                const float r = re[j];
                const float i = im[j];
                float nextRe = c[j] * r - s[j] * i;
                if constexpr (withImpulse)
                    nextRe += inGain[j] * x;
                if constexpr (withContinuous)
                    nextRe += outGain[j] * e;
                const float nextIm = s[j] * r + c[j] * i;
                re[j] = nextRe;
                im[j] = nextIm;
                lane[l] += nextIm;
            }
        }
        return sumLanes (lane);
    }

    __attribute__ ((always_inline)) inline float advance (float x, float e) noexcept
    {
        if (x != 0.0f)
            return e != 0.0f ? advance<true, true> (x, e) : advance<true, false> (x, e);
        return e != 0.0f ? advance<false, true> (x, e) : advance<false, false> (x, e);
    }

    // How a run of samples takes a drive: never, only on the samples where it is not zero (as the
    // dispatching advance does), or on every sample (as a fixed advance<..., true> does).
    enum Drive : int { noDrive = 0, driveWhenNonZero, driveAlways };

    // Advances every mode by n samples and hands each sample's output to sink (t, output), with the
    // same numbers as n calls of advance with x[t] and e[t]. Each group of eight modes stays in
    // registers for the whole run instead of going through memory every sample, and the sink's work
    // for one sample overlaps the modes' for the next. Needs count > 0.
    template <Drive xDrive, Drive eDrive, typename Sink>
    __attribute__ ((always_inline)) inline void run (const float* x, const float* e, int n, Sink&& sink) noexcept
    {
        switch (activeGroups())
        {
            case 1: runGroups<1, xDrive, eDrive> (x, e, n, sink); break;
            case 2: runGroups<2, xDrive, eDrive> (x, e, n, sink); break;
            case 3: runGroups<3, xDrive, eDrive> (x, e, n, sink); break;
            default: runGroups<4, xDrive, eDrive> (x, e, n, sink); break;
        }
    }

    __attribute__ ((always_inline)) static inline float sumLanes (const float* lane) noexcept
    {
        float half[4];
        for (int l = 0; l < 4; ++l)
            half[l] = lane[l] + lane[l + 4];
        return (half[0] + half[2]) + (half[1] + half[3]);
    }

private:
    // Eight modes side by side; the compiler keeps it in one register where the target has 256-bit
    // vectors and in two where it has 128-bit ones. Element by element, so the numbers are the scalar ones.
    using Lanes = float __attribute__ ((vector_size (32)));

    static_assert (maxModes == 4 * laneWidth);

    template <int groups, Drive xDrive, Drive eDrive, typename Sink>
    __attribute__ ((always_inline)) inline void runGroups (const float* x, const float* e, int n, Sink& sink) noexcept
    {
        Lanes r[groups], i[groups];
        for (int g = 0; g < groups; ++g)
        {
            __builtin_memcpy (&r[g], re + g * laneWidth, sizeof (Lanes));
            __builtin_memcpy (&i[g], im + g * laneWidth, sizeof (Lanes));
        }
        for (int t = 0; t < n; ++t)
        {
            const bool withImpulse = xDrive == driveAlways || (xDrive == driveWhenNonZero && x[t] != 0.0f);
            const bool withContinuous = eDrive == driveAlways || (eDrive == driveWhenNonZero && e[t] != 0.0f);
            const float xt = withImpulse ? x[t] : 0.0f;
            const float et = withContinuous ? e[t] : 0.0f;
            Lanes lane {};
#pragma GCC unroll 4
            for (int g = 0; g < groups; ++g)
            {
                Lanes cg, sg;
                __builtin_memcpy (&cg, c + g * laneWidth, sizeof (Lanes));
                __builtin_memcpy (&sg, s + g * laneWidth, sizeof (Lanes));
                Lanes nextRe = cg * r[g] - sg * i[g];
                if (withImpulse)
                {
                    Lanes gain;
                    __builtin_memcpy (&gain, inGain + g * laneWidth, sizeof (Lanes));
                    nextRe += gain * xt;
                }
                if (withContinuous)
                {
                    Lanes gain;
                    __builtin_memcpy (&gain, outGain + g * laneWidth, sizeof (Lanes));
                    nextRe += gain * et;
                }
                const Lanes nextIm = sg * r[g] + cg * i[g];
                r[g] = nextRe;
                i[g] = nextIm;
                lane += nextIm;
            }
            float sums[laneWidth];
            __builtin_memcpy (sums, &lane, sizeof (Lanes));
            sink (t, sumLanes (sums));
        }
        for (int g = 0; g < groups; ++g)
        {
            __builtin_memcpy (re + g * laneWidth, &r[g], sizeof (Lanes));
            __builtin_memcpy (im + g * laneWidth, &i[g], sizeof (Lanes));
        }
    }

    // The pad's controls a set() reshapes the part with.
    struct Shape
    {
        double sampleRate = 0.0;
        float frequency = 0.0f, decayScale = 0.0f, material = 0.0f, position = 0.0f, bright = 0.0f,
              stretch = 0.0f, damping = 0.0f, maxDecay = 0.0f;
    };

    // The stages of set() that have to be redone.
    struct Stages
    {
        bool ratios = false, tilts = false, weights = false, pitches = false, radii = false;
    };

    Stages stagesToRedo (const Part& part, const Shape& shape, int n) const noexcept;
    void stretchRatios (const Part& part, const Shape& shape, int n) noexcept;
    void tiltDecays (const Part& part, const Shape& shape, int n) noexcept;
    void weighModes (const Part& part, const Shape& shape, int n) noexcept;
    void tunePitches (const Shape& shape, int n) noexcept;
    void setRadii (const Shape& shape, int n) noexcept;
    void writeCoefficients (int n) noexcept;
    void remember (const Part& part, const Shape& shape, int n) noexcept;
    void silenceModesFrom (int n, int previous) noexcept;

    // What the coefficients were last computed from, and the per-mode intermediate results that do
    // not depend on every input (so a moving pitch does not redo the decays and weights, and so on).
    struct Cache
    {
        bool valid = false;
        int n = 0;
        double sampleRate = 0.0;
        float frequency = 0.0f, decayScale = 0.0f, material = 0.0f, position = 0.0f, bright = 0.0f,
              stretch = 0.0f, damping = 0.0f, maxDecay = 0.0f;
        float ratio[maxModes] {}, decay[maxModes] {}, amp[maxModes] {};   // the part's modes
        float rho[maxModes] {};        // stretched ratio
        float tilt[maxModes] {};       // rho^material-tilt * the part's decay
        float weight[maxModes] {};     // un-normalised amplitude k
        float cosW[maxModes] {}, sinW[maxModes] {};
        float radius[maxModes] {};
        bool silent[maxModes] {};
    };

    Cache cache;
    mutable float held = 0.0f;
    mutable bool heldKnown = false;
};

} // namespace velk::morvast
