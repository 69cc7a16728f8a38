// SPACE and ECHO at rest: a tail is heard whole until it lies below the rest level, and a send after
// the rest sounds exactly as it would into an effect that never held anything and rendered every
// silent sample in between.

#include "sound/Echo.h"
#include "sound/SpaceEchoTestSupport.h"
#include "sound/SpaceReverb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using velk::morvast::SpaceReverb;
using velk::morvast::Echo;
using namespace velk::testing;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 64;
// What may be cut at rest: −120 dBFS.
constexpr float inaudible = 1.0e-6f;

// One effect driven block by block, its send and settings chosen per block.
template <typename Effect>
struct Run
{
    Effect effect;
    Stereo out;

    explicit Run (bool mayRest)
    {
        effect.prepare (rate);
        effect.allowRest (mayRest);
    }

    // `blocks` blocks, the send an impulse of 1 at sample `at` of the first one when `at` >= 0.
    template <typename Params>
    void render (int blocks, const Params& params, int at = -1)
    {
        std::vector<float> sendL (blockSize), sendR (blockSize), outL (blockSize), outR (blockSize);
        for (int b = 0; b < blocks; ++b)
        {
            std::fill (sendL.begin(), sendL.end(), 0.0f);
            std::fill (sendR.begin(), sendR.end(), 0.0f);
            std::fill (outL.begin(), outL.end(), 0.0f);
            std::fill (outR.begin(), outR.end(), 0.0f);
            if (b == 0 && at >= 0)
                sendL[(size_t) at] = sendR[(size_t) at] = 1.0f;
            effect.process (sendL.data(), sendR.data(), outL.data(), outR.data(), blockSize, params);
            out.left.insert (out.left.end(), outL.begin(), outL.end());
            out.right.insert (out.right.end(), outR.begin(), outR.end());
        }
    }

    // Blocks of silence until the effect rests, at most `seconds`; the number of blocks rendered.
    template <typename Params>
    int renderUntilRest (double seconds, const Params& params)
    {
        int blocks = 0;
        while (! effect.isResting() && blocks < (int) (seconds * rate / blockSize))
        {
            render (1, params);
            ++blocks;
        }
        return blocks;
    }
};

// The first sample at which two renders part, or their length.
size_t firstDifference (const Stereo& a, const Stereo& b)
{
    const size_t n = std::min (a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a.left[i] != b.left[i] || a.right[i] != b.right[i])
            return i;
    return n;
}

float peakFrom (const Stereo& s, size_t from)
{
    float p = 0.0f;
    for (size_t i = from; i < s.size(); ++i)
        p = std::max ({ p, std::abs (s.left[i]), std::abs (s.right[i]) });
    return p;
}

// An impulse rings out in a resting effect and in a twin that never rests; later, with the settings
// changed during the rest, a second impulse enters both and an effect that never held anything.
template <typename Effect, typename Params>
void checkRest (const Params& ringing, const Params& later, double restWithin)
{
    Run<Effect> resting (true), twin (false), fresh (false);
    EXPECT_TRUE (resting.effect.isResting()) << "an effect that holds nothing rests from the start";
    EXPECT_FALSE (twin.effect.isResting());

    resting.render (1, ringing, 0);
    twin.render (1, ringing, 0);
    EXPECT_FALSE (resting.effect.isResting()) << "a send wakes it";
    const int blocks = resting.renderUntilRest (restWithin, ringing);
    ASSERT_TRUE (resting.effect.isResting()) << "the tail never came to rest";
    twin.render (blocks, ringing);

    // The tail is whole until the rest; what the twin still plays after it lies below −120 dBFS.
    const size_t parted = firstDifference (resting.out, twin.out);
    EXPECT_GT (parted, (size_t) (0.2 * rate));
    EXPECT_LE (peakFrom (twin.out, parted), inaudible);
    EXPECT_EQ (peakFrom (resting.out, parted), 0.0f);

    // A second of rest with other settings, then a second impulse in the middle of a block; the effect
    // that never held anything renders the same settings block for block.
    const int second = (int) (rate / blockSize);
    resting.render (second, later);
    twin.render (second, later);
    EXPECT_TRUE (resting.effect.isResting());
    fresh.render (1 + blocks, ringing);
    fresh.render (second, later);
    for (auto* run : { &resting, &twin, &fresh })
    {
        run->out = Stereo();
        run->render (second, later, 37);
    }
    EXPECT_FALSE (resting.effect.isResting());
    EXPECT_GT (peakFrom (resting.out, 0), 1.0e-3f);
    EXPECT_EQ (firstDifference (resting.out, fresh.out), resting.out.size()) << "not as from silence";
    for (size_t i = 0; i < resting.out.size(); ++i)
    {
        ASSERT_NEAR (resting.out.left[i], twin.out.left[i], inaudible) << i;
        ASSERT_NEAR (resting.out.right[i], twin.out.right[i], inaudible) << i;
    }
}

SpaceReverb::Params space (int type, float size)
{
    SpaceReverb::Params p;
    p.type = type;
    p.size = size;
    p.decay = 0.6f;
    p.level = 1.0f;
    return p;
}

Echo::Params echo (int type, int time)
{
    Echo::Params p;
    p.type = type;
    p.time = time;
    p.feedback = 0.5f;
    p.level = 1.0f;
    return p;
}
} // namespace

// Every character: the modulation, the spring's chain and the shimmer's grains run on through the rest,
// and the room size glides there towards a new SIZE.
TEST (EffectRest, SpaceTailIsWholeUntilRestAndWakesAsFromSilence)
{
    const char* const names[6] { "HALL", "ROOM", "PLATE", "SPRING", "SHIMMER", "CLOUD" };
    for (int type = 0; type < 6; ++type)
    {
        SCOPED_TRACE (names[type]);
        checkRest<SpaceReverb> (space (type, 0.45f), space (type, 0.9f), 8.0);
    }
}

// Every character: wow and flutter and the REVERSE grains run on through the rest, and the delay glides
// there towards a new ECHO TIME.
TEST (EffectRest, EchoRepeatsAreWholeUntilRestAndWakeAsFromSilence)
{
    const char* const names[4] { "TAPE", "DIGITAL", "BUCKET", "REVERSE" };
    for (int type = 0; type < 4; ++type)
    {
        SCOPED_TRACE (names[type]);
        checkRest<Echo> (echo (type, 3), echo (type, 7), 20.0);
    }
}

// Only a send that is heard wakes a resting effect: silence, negative zeros and values that are not
// finite (which the effects hear as silence) leave it resting.
TEST (EffectRest, OnlyAHeardSendWakes)
{
    const float silentSends[] { 0.0f, -0.0f, std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity() };
    for (const float value : silentSends)
    {
        SpaceReverb reverb;
        Echo repeats;
        reverb.prepare (rate);
        repeats.prepare (rate);
        std::vector<float> send (blockSize, value), outL (blockSize, 0.0f), outR (blockSize, 0.0f);
        reverb.process (send.data(), send.data(), outL.data(), outR.data(), blockSize, space (0, 0.45f));
        repeats.process (send.data(), send.data(), outL.data(), outR.data(), blockSize, echo (0, 3));
        EXPECT_TRUE (reverb.isResting()) << value;
        EXPECT_TRUE (repeats.isResting()) << value;
    }
}
