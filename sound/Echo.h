#pragma once

#include <vector>

#include "sound/EffectMath.h"
#include "sound/TailRest.h"

namespace velk::morvast
{

// The tempo-locked ping-pong ECHO: the send enters the left line, every repeat crosses to the other
// side through the feedback filters and a saturation. Four characters: TAPE (wow and flutter, soft
// drive), DIGITAL (clean, hard limit), BUCKET (dark, heard through its filters) and REVERSE (grains
// that play the line backwards). Both lines are sized in prepare(); process() never allocates.
//
// Once its repeats have died away the echo rests, as SPACE does: a block of silent send then costs only
// its clocks (see idle). It rests from prepare(), and again whenever nothing above TailRest::level has been
// written for a whole line's length and its filters hold no more; what little is left is let go of.
// The first send that is not silent wakes it in the same sample.
class Echo
{
public:
    struct Params
    {
        double bpm = 120.0;     // already resolved from host or TEMPO; the echo guards it itself
        int time = 5;           // ECHO TIME index
        int type = 0;           // ECHO TYPE index
        float feedback = 0.35f;
        float level = 0.6f;
    };

    void prepare (double sampleRate);
    bool isPrepared() const noexcept { return prepared; }

    // Adds n samples of echo of the stereo send into outL/outR.
    void process (const float* sendL, const float* sendR, float* outL, float* outR, int n, const Params& params);

    // Its rest (see TailRest): whether it rests now, and the switch tests turn it off with.
    bool isResting() const noexcept { return tail.resting(); }
    void allowRest (bool allowed) noexcept { tail.allow (allowed); }
    // n samples of silent send while it rests: the delay's glide, wow and flutter, the REVERSE grains
    // and the write position move on exactly as rendering those samples would; no line is read.
    void idle (int n, const Params& params) noexcept;

    // ECHO TIME index (0..8) to beats: 1/16, 1/8T, 1/16., 1/8, 1/4T, 1/8., 1/4, 1/4., 1/2.
    static double getEchoTimeBeats (int index) noexcept;

    // The delay, in samples, that the given settings aim at (the tempo guarded, clamped to the line).
    double targetDelay (const Params& params) const noexcept;

    // The smoothed delay in samples (0 until the first block), the line length and the current type.
    double currentDelay() const noexcept { return running.delay; }
    int lineLength() const noexcept { return (int) echoLineL.size(); }
    int currentType() const noexcept { return echoType; }

    // After a type change the lines still hold the old character's repeats from here to their end; they
    // read as silence and are cleared a bounded stretch per block (equal to lineLength() when clean).
    int staleFrom() const noexcept { return echoStaleFrom; }

    // Line samples cleared per sample processed: a type change is cleared within about 31 ms whatever
    // the rate, at a cost spread evenly over the blocks.
    static constexpr int clearedPerSample = 128;

private:
    void clearMemory() noexcept;
    void restartLines() noexcept;
    // Clears both lines from `from` on, a bounded stretch for n samples processed, and moves `from` past
    // it: what a change of character left (staleFrom) and what a rest let go of (leftoversFrom).
    void clearStretch (int& from, int n) noexcept;
    // The steps of a block before its loop: follow a change of character, clear a stretch of stale line,
    // start the glide where it aims; returns the target delay.
    double begin (const Params& params, int n) noexcept;
    // Rest: the clocks of n silent samples (which let go of what is left, a bounded stretch per block as
    // after a change of character), and the watch over what the last n samples wrote.
    void advanceClocks (int n, const Params& params, double target) noexcept;
    void watchRepeats (int n) noexcept;

    bool prepared = false;

    double echoSampleRate = 44100.0;
    std::vector<float> echoLineL;
    std::vector<float> echoLineR;

    // What carries on from sample to sample. It lives here between blocks; process() works on a local
    // copy, which the compiler can keep in registers (the members it could not: any store to the lines
    // or the outputs might have changed them).
    struct Running
    {
        int write = 0;
        double delay = 0.0;      // the smoothed delay in samples
        double wow[2] {};        // wow and flutter phases
        float lowL = 0.0f, lowR = 0.0f;   // the feedback filters
        float highL = 0.0f, highR = 0.0f;
        float low2L = 0.0f, low2R = 0.0f;
        double reversePhase = 0.0;
    };
    Running running;
    int echoType = 0;
    int echoStaleFrom = 0;   // line positions from here on hold old material (see staleFrom)
    TailRest tail;
    int leftoversFrom = 0;   // while resting, line positions from here on may still hold a dead tail
};

} // namespace velk::morvast
