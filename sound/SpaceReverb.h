#pragma once

#include "sound/EffectMath.h"
#include "sound/TailRest.h"

#include <array>
#include <vector>

namespace velk::morvast
{

// The SPACE reverb: a stereo send summed to mono, pre-delayed, smeared by four allpass diffusers and
// fed into eight modulated delay lines that recirculate through a Hadamard mix. Six characters
// (HALL, ROOM, PLATE, SPRING, SHIMMER, CLOUD) differ in room scale, diffusion, modulation, damping
// and the longest decay they allow; SPRING adds a dispersive chirp, SHIMMER feeds its own output
// back an octave up. All lines are sized in prepare(); process() never allocates.
//
// Once a tail has died away the reverb rests: a block of silent send then costs only its clocks (see
// idle), however long the room. It rests from prepare() and after every reset, and again whenever
// everything it holds has stayed below TailRest::level for as long as its longest line; what little is left
// then is let go of. The first send that is not silent wakes it in the same sample.
class SpaceReverb
{
public:
    struct Params
    {
        int type = 1;
        float size = 0.45f;
        float decay = 1.8f;
        float level = 0.7f;
    };

    void prepare (double sampleRate);
    void reset();
    bool isPrepared() const noexcept { return prepared; }

    // Adds the wet signal of n samples of the stereo send into outL/outR.
    void process (const float* inL, const float* inR, float* outL, float* outR, int n, const Params& params);

    // Its rest (see TailRest): whether it rests now, and the switch tests turn it off with.
    bool isResting() const noexcept { return tail.resting(); }
    void allowRest (bool allowed) noexcept { tail.allow (allowed); }
    // n samples of silent send while it rests: the room size's glide, the modulation and the write
    // positions move on exactly as rendering those samples would, and no line is touched.
    void idle (int n, const Params& params) noexcept;

    // The smoothed room size the lines currently follow, and the type the state belongs to.
    float currentSize() const noexcept { return size; }
    int currentType() const noexcept { return type; }

private:
    struct Block;    // the block's settings, read once
    struct Cursor;   // the loop's running positions and filter states

    // The steps of a block: follow a change of type, read the settings, take the running state into
    // locals, then per sample colour the send (spring or shimmer), pre-delay and diffuse it, run it
    // through the eight lines, and finish the output; at the end the running state is kept again.
    void followType (int requestedType) noexcept;
    Block blockFor (const Params& params) noexcept;
    Cursor takeCursor() noexcept;
    void keepCursor (const Cursor& cursor) noexcept;
    // Per sample, so built into the loop.
    __attribute__ ((always_inline)) inline float colourSend (float x, const Block& block) noexcept;
    __attribute__ ((always_inline)) inline float predelayAndDiffuse (float x, const Block& block, Cursor& cursor) noexcept;
    // The loop over the block's samples, built for the baseline and for the wide build.
    template <bool wide>
    __attribute__ ((always_inline)) inline void render (const float* inL, const float* inR, float* outL, float* outR,
                                                        int n, const Block& block, Cursor& cursor) noexcept;
    void renderWide (const float* inL, const float* inR, float* outL, float* outR, int n, const Block& block,
                     Cursor& cursor) noexcept;
    template <bool wide>
    __attribute__ ((always_inline)) inline static void readLines (const Block& block, const Cursor& cursor, int half,
                                                                  double scale, double lfo1, double lfo2,
                                                                  Float4& value, Float4& exponent) noexcept;
    template <bool wide>
    __attribute__ ((always_inline)) inline void recirculate (float x, const Block& block, Cursor& cursor,
                                                             float& left, float& right) noexcept;
    __attribute__ ((always_inline)) inline void finishOutput (const Block& block, float& left, float& right) noexcept;

    // Rest: the send heard as silence, the clocks of n silent samples, and the watch over what the
    // last n samples wrote, which lets go of the tail once all of it lies below TailRest::level.
    static bool silent (const float* inL, const float* inR, int n) noexcept;
    void advanceClocks (int n, const Block& block) noexcept;
    void watchTail (int n) noexcept;
    void clearContent() noexcept;

    void renderSpringChain (float& x) noexcept;
    float renderShimmer (float shimmerHighCoefficient, float grainLength) noexcept;

    bool prepared = false;

    double sampleRate = 44100.0;
    std::vector<float> predelay;
    int predelayWrite = 0;
    std::array<std::vector<float>, 4> diffusers;
    int diffuserWrite[4] {};
    int diffuserLength[4] {};
    std::array<std::vector<float>, 8> lines;
    int lineWrite[8] {};
    float lineDamp[8] {};
    double lfoPhase = 0.0;
    double lfoPhase2 = 0.0;   // phase of the second, faster modulation sine
    float size = 0.5f;
    float springX[12] {};
    float springY[12] {};
    float springLow = 0.0f;
    float springBand = 0.0f;
    std::vector<float> shimmer;
    int shimmerWrite = 0;
    double shimmerPhase = 0.0;
    float lastOut = 0.0f;
    float shimmerHigh = 0.0f;
    float shimmerOut = 0.0f;
    int type = 0;
    TailRest tail;
};

} // namespace velk::morvast
