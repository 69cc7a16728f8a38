#include "support/EngineHarness.h"
#include "sound/SoftClip.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <vector>

using velk::morvast::Voice;
using velk::morvast::VoiceBlockResult;
using velk::morvast::VoiceControls;
using velk::test::Engine;
using velk::test::EngineHarness;
using velk::test::PadParam;
using velk::test::makeRichPart;

// Voices rendered side by side give, sample for sample, what each gives rendered alone: every striker,
// every wire, BODY A off and the wire off, an odd number of voices so that one runs without a partner.
TEST (VoiceRendering, VoicesRenderedTogetherMatchEachAlone)
{
    EngineHarness h;
    for (int p = 0; p < 7; ++p)
    {
        h.setPart (p, 0, makeRichPart (60.0f + 17.0f * (float) p, 32));
        h.setPart (p, 1, makeRichPart (90.0f + 11.0f * (float) (p * p % 7), 5 + 4 * p));
        h.set (p, PadParam::striker, (float) p);
        h.set (p, PadParam::grit, 0.3f);
        h.set (p, PadParam::strTime, 300.0f);
        h.engine->queueHit (p, 0.9f, true);
    }
    h.render (64, 64);

    std::vector<Voice> together;
    std::vector<VoiceControls> controls;
    for (const auto& v : h.engine->voiceStates())
    {
        if (! v.active)
            continue;
        const int i = (int) together.size();
        together.push_back (v);
        VoiceControls k;
        k.levelGain = 1.5f;
        k.bodyAOn = i != 5;
        k.wireOn = i != 3;
        k.wireType = i % 3;
        k.wireAmount = 0.8f;
        k.wireBack = 0.4f;
        k.buzzThreshold = 0.01f;
        k.bLevel = 0.6f;
        controls.push_back (k);
    }
    ASSERT_EQ (together.size(), 7u);
    std::vector<Voice> alone = together;

    constexpr int n = Engine::subBlockSize;
    const size_t count = together.size();
    std::vector<float> sharedOut (count * n), aloneOut (count * n);
    std::vector<Voice::Job> jobs (count);
    float loudest = 0.0f;
    for (int block = 0; block < 60; ++block)
    {
        for (size_t i = 0; i < count; ++i)
            jobs[i] = { &together[i], &controls[i], sharedOut.data() + i * n, {} };
        Voice::renderAll (jobs.data(), (int) count, n);

        for (size_t i = 0; i < count; ++i)
        {
            const VoiceBlockResult result = alone[i].render (controls[i], aloneOut.data() + i * n, n);
            EXPECT_EQ (jobs[i].result.peak, result.peak) << "voice " << i << " block " << block;
            EXPECT_EQ (jobs[i].result.finite, result.finite) << "voice " << i << " block " << block;
            loudest = std::max (loudest, result.peak);
        }
        ASSERT_EQ (sharedOut, aloneOut) << "block " << block;
    }
    EXPECT_GT (loudest, 0.01f);
}

// The level and the clip act on the voice's signal and on nothing else: a voice at a quiet level
// (a quarter, which scales exactly) shows the signal, and the same voice at loud levels gives, bit for
// bit, softClip (signal * level), with the peak of what it gave. Loud blocks bend in the clip, later
// ones stay below it; voices that run body by body and voices that run sample by sample.
TEST (VoiceRendering, LevelAndClipActOnTheVoiceSignal)
{
    EngineHarness h;
    for (int p = 0; p < 4; ++p)
    {
        h.setPart (p, 0, makeRichPart (70.0f + 23.0f * (float) p, 32));
        h.setPart (p, 1, makeRichPart (110.0f + 9.0f * (float) p, 20));
        h.set (p, PadParam::striker, (float) (p % 2));
        h.engine->queueHit (p, 1.0f, true);
    }
    h.render (64, 64);

    constexpr int n = Engine::subBlockSize;
    int bent = 0, calm = 0;
    for (float level : { 2.0f, 6.0f })
    {
        int i = 0;
        for (const auto& v : h.engine->voiceStates())
        {
            if (! v.active)
                continue;
            VoiceControls k;
            k.wireOn = i >= 2;           // off, then wired with and without a return
            k.wireType = 1;
            k.wireAmount = 0.7f;
            k.wireBack = i == 3 ? 0.5f : 0.0f;
            k.bLevel = 0.6f;
            VoiceControls quiet = k, loud = k;
            quiet.levelGain = 0.25f;
            loud.levelGain = level;
            Voice q = v, l = v;
            float qOut[n], lOut[n];
            for (int block = 0; block < 80; ++block)
            {
                const VoiceBlockResult qr = q.render (quiet, qOut, n);
                const VoiceBlockResult lr = l.render (loud, lOut, n);
                ASSERT_TRUE (qr.finite && lr.finite);
                float peak = 0.0f;
                bool bends = false;
                for (int t = 0; t < n; ++t)
                {
                    const float signal = qOut[t] * 4.0f;
                    const float expected = velk::morvast::softClip (signal * level);
                    ASSERT_EQ (lOut[t], expected) << "voice " << i << " block " << block << " sample " << t;
                    peak = std::max (peak, std::abs (expected));
                    bends = bends || std::abs (signal * level) >= 0.8f;
                }
                EXPECT_EQ (lr.peak, peak);
                (bends ? bent : calm) += 1;
            }
            ++i;
        }
        ASSERT_EQ (i, 4);
    }
    EXPECT_GT (bent, 10);
    EXPECT_GT (calm, 10);
}
