#pragma once

#include "sound/Body.h"
#include "sound/Part.h"

#include <juce_core/juce_core.h>

#include <limits>

namespace velk::morvast
{

// Striker types, in the order of the STRIKER choice.
enum StrikerType : int { hit = 0, mallet, scrape, bow, breath, drop, touch };

// The pad's values one voice needs for one sub-block, read once by the engine.
struct VoiceControls
{
    float levelGain = 0.0f;       // LEVEL, times 0 when the pad is off (plain LEVEL for an audition)
    float spaceSend = 0.0f;
    float echoSend = 0.0f;
    float buzzThreshold = 0.0f;
    bool bodyAOn = true;
    bool wireOn = false;
    int wireType = 0;
    float wireAmount = 0.0f;
    float wireBack = 0.0f;        // WIRE BACK, already bounded so the wired loop cannot latch
    float bLevel = 0.0f;
};

// What a voice's sub-block came to: its largest output magnitude, and whether everything it
// produced (before and after the output clip) was finite.
struct VoiceBlockResult
{
    float peak = 0.0f;
    bool finite = true;
};

// A one-pole high-pass of a few hertz (y = x - x1 + R y1). A body answers a constant drive with a
// standing offset (a mode's gain at 0 Hz is about 1/w), and a bowed force is mostly constant: the
// voice takes the constant part out of the drive before BODY A hears it, and once more at its output.
struct DcBlocker
{
    float last = 0.0f;   // previous input
    float state = 0.0f;  // previous output

    __attribute__ ((always_inline)) inline float process (float x, float pole) noexcept
    {
        const float y = x - last + pole * state;
        last = x;
        state = y;
        return y;
    }

    void clear() noexcept { last = state = 0.0f; }

    // Well below the lowest mode a body keeps (15 Hz), so partials, ring times and levels stay as
    // they are, while an offset dies away within a tenth of a second.
    static constexpr float cornerHz = 5.0f;

    // The pole for a corner of `hz` at `sampleRate`.
    static float poleFor (float hz, double sampleRate) noexcept;
};

// One sounding build of one pad: striker, BODY A, wire into BODY B, level and pan.
struct Voice
{
    static constexpr int maxAge = 1 << 30;
    static constexpr int maxSamples = 64;   // the most one render call takes
    static constexpr int maxJobs = 32;      // voices renderAll takes in one go (it splits longer lists)

    int pad = 0;
    int note = -1;
    bool keys = false;
    bool audition = false;
    float keyHz = 0.0f;
    float position = -1.0f;
    float semitones = 0.0f;
    bool released = false;
    bool choke = false;
    int strikerType = hit;
    float strikeGain = 0.0f;
    float hardness = 0.5f;
    float grit = 0.0f;
    int strikeCount = 0;
    int strikeLength = 0;
    bool held = false;
    bool strikerSounding = false;
    float lowpassState = 0.0f;
    float lowpassCoefficient = 0.5f;
    float sustain = 0.0f;
    int pulseLength = 1;
    int nextBounce = 0;
    float bounceInterval = 0.0f;
    float bounceAmplitude = 0.0f;
    const Part* residuePart = nullptr;
    double residueStep = 1.0;
    juce::Random noise { 1 };
    Body bodyA;
    Body bodyB;
    float wireFeedback = 0.0f;
    float dcPole = 0.0f;     // pole of the two DC blockers, set at every strike
    DcBlocker driveBlock;    // the striker's continuous drive (bow, breath, scrape), before BODY A hears it
    DcBlocker outBlock;      // the voice signal, before its level and clip
    float level = 0.0f;
    int quietSamples = 0;
    int age = 0;
    bool active = false;
    float gainL = 1.0f;
    float gainR = 1.0f;
    float gainsPan = std::numeric_limits<float>::quiet_NaN();   // the PAN gainL/gainR were worked out for
    juce::Random wireNoise { 101 };

    // Gives the voice its index: the two noise generators are seeded from it, once.
    void seed (int index) noexcept;

    // Renders n samples (n <= maxSamples) of the voice's mono output after its level and clip into `dest`;
    // the caller pans and mixes it only once the result is known to be finite.
    // The loop is built twice, for baseline x86-64 and for machines with AVX2, and the wide build is
    // used where the processor has it. Both give the same numbers (no fused multiply-adds are formed).
    VoiceBlockResult render (const VoiceControls& controls, float* dest, int n) noexcept;

    // One voice's share of a sub-block rendered with others: its controls, where its samples go and
    // what they came to.
    struct Job
    {
        Voice* voice = nullptr;
        const VoiceControls* controls = nullptr;
        float* dest = nullptr;
        VoiceBlockResult result;
    };

    // Renders every job's n samples, exactly as render() would one after the other. A voice whose
    // BODY B returns nothing runs body by body (runsBodyByBody). The others run two at a time, sample
    // by sample side by side: a wired voice spends most of each sample waiting on its loop (BODY A,
    // the wire, BODY B and back), and the other voice's work fills that wait.
    static void renderAll (Job* jobs, int count, int n) noexcept;

    // Whether this machine can run the wide build, and a switch to keep to the baseline one (for tests
    // that compare the two; it holds for every loop built twice, see WideBuild.h).
    static bool wideRendererAvailable() noexcept;
    static void allowWideRenderer (bool allowed) noexcept;
    // A switch to run every voice plainly sample by sample, striker included (no body-by-body runs, no
    // drives worked out ahead), for tests that compare the ways.
    static void allowBodyByBody (bool allowed) noexcept;

    // Silences the voice completely: inactive, striker stopped, bodies and every
    // per-sample memory (wire feedback, envelope, striker lowpass) at rest.
    void reset() noexcept;

private:
    // What a sub-block's loop reads once, the voice's running values it carries from sample to sample,
    // and what it gathers, for one voice. The loop works on this copy and end() writes it back: held
    // here, none of it has to be read again after each store into `dest`, which could alias a member.
    struct Pass
    {
        float* dest;
        float levelGain, pole;
        bool continuous, bodyAOn, wireOn;
        int wireType;
        float buzzThreshold, wireBack, bLevel;
        float leanGain, sympathyStrike, sympathyGain;   // WIRE AMOUNT times each wire's fixed scales
        float wireFeedback, aOut, bOut;
        DcBlocker driveBlock, outBlock;
        float peak = 0.0f;
        float poison = 0.0f;   // stays 0 while every value is finite; anything else turns it into NaN
    };

    Pass begin (const VoiceControls& controls, float* dest) const noexcept;
    __attribute__ ((always_inline)) inline void sample (Pass& pass, int t) noexcept;
    __attribute__ ((always_inline)) inline void drive (Pass& pass, float& x, float& y) noexcept;
    __attribute__ ((always_inline)) inline void sampleDriven (Pass& pass, int t, float x, float y) noexcept;
    // Whether the striker's drives for the sub-block can be worked out before its samples: all but a
    // sounding bow, which listens to BODY A.
    bool drivesAhead() const noexcept;
    VoiceBlockResult end (const Pass& pass) noexcept;
    __attribute__ ((always_inline)) inline static void finishOutput (Pass& pass, int n) noexcept;

    // Whether nothing returns from BODY B into BODY A during this sub-block and the striker does not
    // listen to BODY A: then the striker, BODY A and BODY B can each run the whole sub-block in turn.
    bool runsBodyByBody (const Pass& pass) const noexcept;
    __attribute__ ((always_inline)) inline void renderBodyByBody (Pass& pass, int n) noexcept;

    template <int variant>
    __attribute__ ((always_inline)) inline static void renderJobs (Job* jobs, int count, int n) noexcept;
    static void renderJobsWide (Job* jobs, int count, int n) noexcept;

    // One sample of the striker: the impulsive signal x and the continuous signal y.
    void strike (float bodyAOut, float& x, float& y) noexcept;
    // Its steps: one per kind of striker (each answers whether the striker has finished), then the
    // striker's lowpass over the impulsive signal. They run per sample, so they are built into the loop.
    __attribute__ ((always_inline)) inline bool strikeHit (int n, float& x) noexcept;
    __attribute__ ((always_inline)) inline bool strikeMallet (int n, float& x) noexcept;
    __attribute__ ((always_inline)) inline bool strikeScrape (int n, float& x, float& y) noexcept;
    __attribute__ ((always_inline)) inline bool strikeSustained (int n, float bodyAOut, float& y) noexcept;
    __attribute__ ((always_inline)) inline bool strikeDrop (int n, float& x) noexcept;
    __attribute__ ((always_inline)) inline bool strikeTouch (int n, float& x) noexcept;
    __attribute__ ((always_inline)) inline float softenImpulse (float x) noexcept;

    float noiseSample() noexcept { return 2.0f * noise.nextFloat() - 1.0f; }

    // BUZZ: BODY A's output above the threshold rattles BODY B with noise of its sign.
    __attribute__ ((always_inline)) inline float buzzDrive (float a, float threshold) noexcept
    {
        const float e = std::abs (a) - threshold;
        float drive = 0.0f;
        if (e > 0.0f)
            drive = 3.0f * (2.0f * wireNoise.nextFloat() - 1.0f) * e * (a < 0.0f ? -1.0f : 1.0f);
        return drive;
    }
};

} // namespace velk::morvast
