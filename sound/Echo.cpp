#include "sound/Echo.h"

#include "sound/CircularLine.h"
#include "sound/EffectMath.h"
#include "sound/Pi.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace velk::morvast
{

namespace
{
    constexpr int tape = 0, digital = 1, bucket = 2, reverse = 3;

    struct Character
    {
        double glideSeconds;   // time constant of the delay glide
        double lowpassHz;      // corner of the feedback lowpass (two poles for BUCKET)
        double highpassHz;     // corner of the feedback highpass
        double wowHz;          // rate of the slow pitch wander
        double wowAmount;      // scale of wow and flutter together
        float drive;           // saturation drive of the feedback (DIGITAL limits hard instead)
    };

    // REVERSE uses no wow; its oscillators still run at TAPE's rate so the phases stay defined.
    constexpr Character characters[4] {
        { 0.12, 5200.0, 90.0, 0.55, 0.15, 1.1f },   // TAPE
        { 0.01, 5200.0, 30.0, 0.55, 0.0, 1.0f },    // DIGITAL
        { 0.12, 3000.0, 140.0, 0.9, 0.0525, 1.8f }, // BUCKET
        { 0.12, 5200.0, 90.0, 0.55, 0.0, 1.1f },    // REVERSE
    };

    // Whether the character's read point wanders. Where it does not, the wow phases are never read: they
    // rest at zero until a change of character restarts them anyway.
    constexpr bool hasWow (int type) noexcept { return characters[type].wowAmount > 0.0; }

    constexpr double flutterHz = 6.3;
    constexpr double wowDepthPerRate = 0.0035;
    constexpr double flutterDepthPerRate = 0.0006;
    constexpr double lowestBpm = 20.0;
    constexpr double fallbackBpm = 120.0;
    constexpr int lineMargin = 8;

    // The four line positions around a read point `delay` samples behind `write`, and its fraction.
    struct Tap
    {
        int before, at, after, afterNext;
        float t;
    };

    inline Tap tapBehind (int write, int length, double delay) noexcept
    {
        const LinePoint p = pointBehind (write, length, delay);
        const int before = previousOnLine (p.at, length);
        const int after = nextOnLine (p.at, length);
        return { before, p.at, after, nextOnLine (after, length), p.t };
    }

    // Four-point Catmull-Rom interpolation.
    inline float readCubic (const float* line, const Tap& tap) noexcept
    {
        const float ym1 = line[tap.before], y0 = line[tap.at], y1 = line[tap.after], y2 = line[tap.afterNext];
        const float c0 = y0;
        const float c1 = (y1 - ym1) * 0.5f;
        const float c2 = ym1 - 2.5f * y0 + 2.0f * y1 - y2 * 0.5f;
        const float c3 = (y2 - ym1) * 0.5f + 1.5f * (y0 - y1);
        return ((c3 * tap.t + c2) * tap.t + c1) * tap.t + c0;
    }

    // The same over a line whose positions from `staleFrom` on still hold another character's repeats:
    // those read as the silence they are about to be cleared to.
    inline float readCubicFresh (const float* line, const Tap& tap, int staleFrom) noexcept
    {
        const auto at = [line, staleFrom] (int i) { return i < staleFrom ? line[i] : 0.0f; };
        const float ym1 = at (tap.before), y0 = at (tap.at), y1 = at (tap.after), y2 = at (tap.afterNext);
        const float c0 = y0;
        const float c1 = (y1 - ym1) * 0.5f;
        const float c2 = ym1 - 2.5f * y0 + 2.0f * y1 - y2 * 0.5f;
        const float c3 = (y2 - ym1) * 0.5f + 1.5f * (y0 - y1);
        return ((c3 * tap.t + c2) * tap.t + c1) * tap.t + c0;
    }

    // Bounds what is fed back, so even full feedback cannot run away.
    inline float limitFeedback (float v, int type) noexcept
    {
        if (type == digital)
            return std::clamp (v, -2.0f, 2.0f);
        const float drive = characters[type].drive;
        return softSaturate (drive * v) / drive;
    }

    // One block's settings, worked out once from the parameters, the character and the sample rate.
    struct Block
    {
        double target;        // the delay the glide heads for
        double glide;         // the glide's share per sample
        float lowpass;        // feedback filter coefficients
        float highpass;
        double wowDepth;      // wow and flutter depths in samples, and their phase steps per sample
        double flutterDepth;
        double wowStep;
        double flutterStep;
        float gain;           // what of each repeat is fed back, before the limit
        float level;
        int length;
        double longestRead;
        int staleFrom;
    };

    // A value that is not finite counts as missing and takes its default.
    float guardedFeedback (const Echo::Params& params) noexcept
    {
        const Echo::Params defaults;
        return std::clamp (std::isfinite (params.feedback) ? params.feedback : defaults.feedback, 0.0f, 1.0f);
    }

    float guardedLevel (const Echo::Params& params) noexcept
    {
        const Echo::Params defaults;
        return std::isfinite (params.level) ? params.level : defaults.level;
    }

    // The character itself is not part of it: the loop is built for each (see Echo::process).
    Block blockFor (const Echo::Params& params, int type, double target, double sampleRate, int length,
                    int staleFrom) noexcept
    {
        const Character& character = characters[type];
        Block b;
        b.target = target;
        b.glide = 1.0 - std::exp (-1.0 / (sampleRate * character.glideSeconds));
        b.lowpass = (float) (1.0 - std::exp (-twoPi * character.lowpassHz / sampleRate));
        b.highpass = (float) (1.0 - std::exp (-twoPi * character.highpassHz / sampleRate));
        b.wowDepth = character.wowAmount * wowDepthPerRate * sampleRate;
        b.flutterDepth = character.wowAmount * flutterDepthPerRate * sampleRate;
        b.wowStep = character.wowHz / sampleRate;
        b.flutterStep = flutterHz / sampleRate;
        b.gain = 0.95f * guardedFeedback (params);
        b.level = guardedLevel (params);
        b.length = length;
        b.longestRead = (double) (length - lineMargin);
        b.staleFrom = staleFrom;
        return b;
    }

    struct Stereo
    {
        float left, right;
    };

    // The repeat heard now through one tap, which wanders with wow and flutter where the character has them.
    template <typename Read>
    inline Stereo readTap (Read read, const float* lineL, const float* lineR, const Block& b, int type, int write,
                           double delay, const double (&wow)[2]) noexcept
    {
        if (hasWow (type))
            delay += b.wowDepth * velk::morvast::sinTurns (wow[0]) + b.flutterDepth * velk::morvast::sinTurns (wow[1]);
        const Tap tap = tapBehind (write, b.length, std::clamp (delay, 1.0, b.longestRead));
        return { read (lineL, tap), read (lineR, tap) };
    }

    // REVERSE: two grains whose delay grows by two samples per sample, so each plays the line backwards.
    template <typename Read>
    inline Stereo readGrainsBackwards (Read read, const float* lineL, const float* lineR, const Block& b, int write,
                                       double delay, double& phase) noexcept
    {
        Stereo heard { 0.0f, 0.0f };
        const double grain = std::max (delay, 64.0);
        // The running phase stays in [0, 1), so the first grain's phase needs no wrapping.
        for (const double grainPhase : { phase, wrapPhase (phase + 0.5) })
        {
            const Tap tap = tapBehind (write, b.length, std::clamp (2.0 * grainPhase * grain + 1.0, 1.0, b.longestRead));
            const float window = (float) (1.0 - std::abs (2.0 * grainPhase - 1.0));
            heard.left += read (lineL, tap) * window;
            heard.right += read (lineR, tap) * window;
        }
        phase = wrapPhase (phase + 1.0 / grain);
        return heard;
    }

    // One side's repeat through the feedback filters: the lowpass (two poles for BUCKET), less what the
    // highpass keeps.
    inline float filterRepeat (float heard, float& low, float& low2, float& high, const Block& b, int type) noexcept
    {
        float f = low += (heard - low) * b.lowpass;
        if (type == bucket)
            f = low2 += (f - low2) * b.lowpass;
        high += (f - high) * b.highpass;
        return f - high;
    }

    // What enters the line from the sends this sample: their mid.
    inline float sendInput (const float* sendL, const float* sendR, int i) noexcept
    {
        const float input = ((sendL != nullptr ? sendL[i] : 0.0f) + (sendR != nullptr ? sendR[i] : 0.0f)) * 0.5f;
        return std::isfinite (input) ? input : 0.0f; // one bad send sample must not poison the lines for good
    }

    // Moves the wow and flutter phases on by one sample.
    inline void advanceWow (double (&wow)[2], const Block& b) noexcept
    {
        wow[0] = wrapPhase (wow[0] + b.wowStep);
        wow[1] = wrapPhase (wow[1] + b.flutterStep);
    }

    // Calls `f` with the character as a compile-time constant, so that what the character decides is
    // settled once in each copy of the loop instead of asked every sample.
    template <typename F>
    inline void withCharacter (int type, F&& f)
    {
        switch (type)
        {
            case digital: f (std::integral_constant<int, digital> {}); break;
            case bucket: f (std::integral_constant<int, bucket> {}); break;
            case reverse: f (std::integral_constant<int, reverse> {}); break;
            default: f (std::integral_constant<int, tape> {}); break;
        }
    }
} // namespace

double Echo::getEchoTimeBeats (int index) noexcept
{
    static constexpr double beats[9] { 0.25, 1.0 / 3.0, 0.375, 0.5, 2.0 / 3.0, 0.75, 1.0, 1.5, 2.0 };
    return beats[std::clamp (index, 0, 8)];
}

double Echo::targetDelay (const Params& params) const noexcept
{
    // A tempo that is not finite never reaches a delay length; a finite one is floored at 20 BPM.
    const double bpm = std::isfinite (params.bpm) ? std::max (params.bpm, lowestBpm) : fallbackBpm;
    const double target = getEchoTimeBeats (params.time) * 60.0 / bpm * echoSampleRate;

    // REVERSE grains read up to twice the delay back, so it may use only half the line.
    const int length = lineLength();
    const int limit = std::clamp (params.type, 0, 3) == reverse ? length / 2 - lineMargin : length - lineMargin;
    return std::max (1.0, std::min (target, (double) limit));
}

void Echo::prepare (double sampleRate)
{
    echoSampleRate = (std::isfinite (sampleRate) && sampleRate > 0.0) ? sampleRate : 44100.0;
    const size_t length = (size_t) (echoSampleRate * 4.0) + 16;
    echoLineL.assign (length, 0.0f);
    echoLineR.assign (length, 0.0f);
    clearMemory();
    prepared = true;
}

void Echo::clearMemory() noexcept
{
    std::fill (echoLineL.begin(), echoLineL.end(), 0.0f);
    std::fill (echoLineR.begin(), echoLineR.end(), 0.0f);
    restartLines();
    echoStaleFrom = lineLength();
    leftoversFrom = lineLength();
    tail.holdsNothing();
}

void Echo::restartLines() noexcept
{
    // Writing restarts at the line's start with everything behind it stale, so that what was written
    // since is exactly the positions below echoStaleFrom.
    echoStaleFrom = 0;
    running = {};
}

void Echo::clearStretch (int& from, int n) noexcept
{
    const int length = lineLength();
    if (from >= length)
        return;
    // More than the block writes, so the write position never reaches what is still to be cleared.
    const int end = (int) std::min<long long> (length, (long long) from + (long long) n * clearedPerSample);
    std::fill (echoLineL.begin() + from, echoLineL.begin() + end, 0.0f);
    std::fill (echoLineR.begin() + from, echoLineR.begin() + end, 0.0f);
    from = end;
}

void Echo::process (const float* sendL, const float* sendR, float* outL, float* outR, int n, const Params& params)
{
    if (! prepared || n <= 0 || outL == nullptr || outR == nullptr)
        return;

    const double target = begin (params, n);
    if (tail.resting())
    {
        bool heard = false;
        for (int i = 0; i < n; ++i)
            heard |= sendInput (sendL, sendR, i) != 0.0f;
        if (! heard)
        {
            advanceClocks (n, params, target);   // silence into silence: only the clocks move on
            return;
        }
        tail.wake();
    }

    const int type = echoType;
    const Block b = blockFor (params, type, target, echoSampleRate, lineLength(), echoStaleFrom);
    float* lineL = echoLineL.data();
    float* lineR = echoLineR.data();

    // The running state is worked on in a local copy, which the loop keeps in registers.
    Running r = running;

    // The loop is built for each character, and twice for each, so that the common case (nothing stale)
    // reads the lines unguarded. Forced inline: without it GCC keeps each copy but schedules the loop
    // worse. The attribute sits after the capture list, the one place GCC and clang both read it. The
    // settings are captured by value: a float captured by reference could be any of the floats the loop
    // stores (the lines, the output), so it would be read again after each store. The local running state
    // is the exception: its address never leaves this function, so nothing stored can be it.
#if defined (__clang__)
 #pragma clang diagnostic push
 #pragma clang diagnostic ignored "-Wc++2b-extensions"
#endif
    const auto run = [=, &r] [[gnu::always_inline]] (auto character, auto partlyStale) noexcept
    {
        constexpr int type = decltype (character)::value;
        const auto read = [=] (const float* line, const Tap& tap) noexcept
        {
            if constexpr (decltype (partlyStale)::value)
                return readCubicFresh (line, tap, b.staleFrom);
            else
                return readCubic (line, tap);
        };

        for (int i = 0; i < n; ++i)
        {
            r.delay += (b.target - r.delay) * b.glide;

            const Stereo heard = type != reverse
                                     ? readTap (read, lineL, lineR, b, type, r.write, r.delay, r.wow)
                                     : readGrainsBackwards (read, lineL, lineR, b, r.write, r.delay, r.reversePhase);
            const float fL = filterRepeat (heard.left, r.lowL, r.low2L, r.highL, b, type);
            const float fR = filterRepeat (heard.right, r.lowR, r.low2R, r.highR, b, type);

            // The send enters the left line only; each repeat crosses sides: ping-pong from the left.
            const float feedbackL = limitFeedback (b.gain * fL, type);
            const float feedbackR = limitFeedback (b.gain * fR, type);
            const float input = sendInput (sendL, sendR, i);
            lineL[r.write] = input + feedbackR;
            lineR[r.write] = feedbackL;
            if (++r.write == b.length)
                r.write = 0;

            // Only BUCKET is heard through its filters; the others filter only what they feed back.
            outL[i] += (type == bucket ? fL : heard.left) * b.level;
            outR[i] += (type == bucket ? fR : heard.right) * b.level;

            if (hasWow (type))
                advanceWow (r.wow, b);
        }
    };
#if defined (__clang__)
 #pragma clang diagnostic pop
#endif

    withCharacter (type, [&] (auto character)
    {
        if (b.staleFrom < b.length)
            run (character, std::true_type {});
        else
            run (character, std::false_type {});
    });
    running = r;
    watchRepeats (n);
}

double Echo::begin (const Params& params, int n) noexcept
{
    const double target = targetDelay (params);
    const int type = std::clamp (params.type, 0, 3);
    if (type != echoType)
    {
        // A new character starts from silence: repeats in flight vanish at once, though the lines are
        // cleared only a stretch per block (clearing 8 s of line in one block would overrun it).
        echoType = type;
        restartLines();
    }
    clearStretch (echoStaleFrom, n);

    if (running.delay <= 0.0)
        running.delay = target;
    return target;
}

void Echo::idle (int n, const Params& params) noexcept
{
    if (! prepared || ! tail.resting() || n <= 0)
        return;
    advanceClocks (n, params, begin (params, n));
}

// What n samples of the loop do to the running state when the lines read as zeros, the filters hold
// zeros and the send is silent: the same operations on the same values, so the numbers are the same.
// The delay's glide stops at the first sample that leaves it unchanged, unless REVERSE's grains follow it.
void Echo::advanceClocks (int n, const Params& params, double target) noexcept
{
    const int type = echoType;
    const Block b = blockFor (params, type, target, echoSampleRate, lineLength(), echoStaleFrom);
    Running r = running;
    for (int i = 0; i < n; ++i)
    {
        const double delay = r.delay + (b.target - r.delay) * b.glide;
        if (type == reverse)
            r.reversePhase = wrapPhase (r.reversePhase + 1.0 / std::max (delay, 64.0));
        else if (delay == r.delay)
            break;
        r.delay = delay;
    }
    if (hasWow (type))
        for (int i = 0; i < n; ++i)
            advanceWow (r.wow, b);
    r.write = (r.write + n) % b.length;
    running = r;
    clearStretch (leftoversFrom, n);
}

// After a block: whether anything the block wrote lies above TailRest::level. Once nothing has for a whole
// line's length, every stored sample was written since; with the filters as low, the repeats are let go.
void Echo::watchRepeats (int n) noexcept
{
    if (! tail.allowed())
        return;

    const int length = lineLength();
    const int count = std::min (n, length);
    bool loud = false;
    for (int k = 0, at = running.write; k < count; ++k)
    {
        at = previousOnLine (at, length);
        loud |= std::abs (echoLineL[(size_t) at]) > TailRest::level
                || std::abs (echoLineR[(size_t) at]) > TailRest::level;
    }
    if (! tail.quietFor (loud, n, length))
        return;
    const Running& r = running;
    const float held = std::max ({ std::abs (r.lowL), std::abs (r.lowR), std::abs (r.highL), std::abs (r.highR),
                                   std::abs (r.low2L), std::abs (r.low2R) });
    if (held > TailRest::level)
        return;

    running.lowL = running.lowR = running.highL = running.highR = running.low2L = running.low2R = 0.0f;
    leftoversFrom = 0;
    tail.settle();
}

} // namespace velk::morvast
