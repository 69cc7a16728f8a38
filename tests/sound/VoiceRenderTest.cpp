#include "support/EngineHarness.h"

#include <gtest/gtest.h>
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
    for (const auto& v : h.engine->voices)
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
