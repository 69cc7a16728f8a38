#include <gtest/gtest.h>

#include "processor/FactoryPresets.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorFixture.h"
#include "processor/HistoryNames.h"
#include "processor/VaivenTide.h"

using namespace velk::morvast;
using velk::test::makeProcessor;

namespace
{
VelkMorvastProcessor::Shores shoresFromPreset (int preset)
{
    VelkMorvastProcessor::Shores s;
    VelkMorvastProcessor::Shore shore;
    shore.name = getFactoryPresets()[(size_t) preset].name;
    for (int i = 0; i < numParams; ++i)
        shore.values[(size_t) i] = getFactoryPresets()[(size_t) preset].values[(size_t) i];
    s[1] = shore;
    return s;
}

void setPlain (VelkMorvastProcessor& p, int index, float plain)
{
    p.parameter (index).setValueNotifyingHost (p.parameter (index).convertTo0to1 (plain));
}

// Largest change from one sample to the next, over both channels.
float largestStep (const juce::AudioBuffer<float>& b)
{
    float m = 0.0f;
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 1; i < b.getNumSamples(); ++i)
            m = std::max (m, std::abs (b.getSample (c, i) - b.getSample (c, i - 1)));
    return m;
}
} // namespace

TEST (VaivenProcessor, ShoresAreUndoSteps)
{
    auto p = makeProcessor();
    p->changeShores (shoresFromPreset (3), "SHORE  1");
    ASSERT_TRUE (p->getShores()[1].has_value());
    EXPECT_EQ (p->getShores()[1]->name, getFactoryPresets()[3].name);
    EXPECT_EQ (::velk::morvast::HistoryNames::labelOf (p->getUndoManager().getUndoDescription()), "SHORE  1");

    // An empty label joins the transaction already open.
    p->getUndoManager().beginNewTransaction ("ROLL");
    p->changeShores (shoresFromPreset (4), "");
    EXPECT_EQ (p->getUndoManager().getUndoDescription(), "ROLL");

    p->getUndoManager().undo();
    EXPECT_EQ (p->getShores()[1]->name, getFactoryPresets()[3].name);
    p->getUndoManager().undo();
    EXPECT_FALSE (p->getShores()[1].has_value());
    p->getUndoManager().redo();
    EXPECT_EQ (p->getShores()[1]->name, getFactoryPresets()[3].name);
}

TEST (VaivenProcessor, TwoEnginesOnlyWhileOnAndTheBlockFits)
{
    auto p = makeProcessor();
    p->prepareToPlay (48000.0, 512);
    p->changeShores (shoresFromPreset (2), "SHORE");
    setPlain (*p, vaivenOn, 1.0f);
    setPlain (*p, vaivenCrossing, 0.0f);   // CUT
    setPlain (*p, vaivenPos, 1.0f);

    velk::test::render (*p, 1, 512);
    EXPECT_TRUE (inside (*p).lastMixValid);
    EXPECT_FLOAT_EQ (inside (*p).lastMix, 1.0f);

    velk::test::render (*p, 1, 1024);   // does not fit the prepared scratch: engine A alone
    EXPECT_FALSE (inside (*p).lastMixValid);

    setPlain (*p, vaivenOn, 0.0f);
    setPlain (*p, vaivenPos, 0.3f);
    setPlain (*p, vaivenPadX, 0.8f);
    setPlain (*p, vaivenPadY, 0.1f);
    velk::test::render (*p, 1, 512);
    EXPECT_FALSE (inside (*p).lastMixValid);
    EXPECT_NEAR (p->getVaivenShown().position, 0.3f, 1e-6);
    EXPECT_NEAR (p->getVaivenShown().x, 0.8f, 1e-6);
    EXPECT_NEAR (p->getVaivenShown().y, 0.1f, 1e-6);
}

// Sweeping the position across the route must not click: the output never jumps by more than the
// steadily played sound itself does at either end.
TEST (VaivenProcessor, SweepIsContinuous)
{
    auto renderScene = [] (float fromPosition, float toPosition) {
        auto p = makeProcessor();
        p->prepareToPlay (48000.0, 256);
        p->loadFactoryPreset (1);
        p->changeShores (shoresFromPreset (7), "SHORE");
        setPlain (*p, vaivenOn, 1.0f);
        setPlain (*p, vaivenCrossing, 1.0f);   // 1/16: a quick glide
        setPlain (*p, vaivenPos, fromPosition);
        p->setPlaying (true);
        velk::test::render (*p, 40, 256);
        setPlain (*p, vaivenPos, toPosition);
        return velk::test::render (*p, 400, 256);
    };

    const auto steadyA = renderScene (0.0f, 0.0f);
    const auto steadyB = renderScene (1.0f, 1.0f);
    const auto sweep = renderScene (0.0f, 1.0f);
    const float own = std::max (largestStep (steadyA), largestStep (steadyB));
    ASSERT_GT (own, 0.0f);
    EXPECT_LE (largestStep (sweep), own * 1.25f);
}

// The strip draws the tide's path on the pad by sampling velk::vaiven::tidePadPoint; over a render with a
// host's clock the morph must stand exactly on that function at every block's phase, for every shape and
// for centres inside and outside the range the circle is kept to.
TEST (VaivenProcessor, TheDrawnTidePathIsThePathPlayed)
{
    constexpr double rate = 48000.0, bpm = 120.0;
    constexpr int blockSize = 512;
    struct Case { int shape; float x, y; };
    const Case cases[] = { { 0, 0.6f, 0.35f }, { 0, 0.8f, 0.2f }, { 1, 0.5f, 0.5f }, { 1, 0.1f, 0.95f },
                           { 2, 0.25f, 0.75f }, { 3, 0.6f, 0.35f }, { 3, 0.0f, 1.0f } };
    for (const auto& c : cases)
    {
        auto p = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
        p->prepareToPlay (rate, blockSize);
        p->loadFactoryPreset (1);
        p->changeShores (shoresFromPreset (7), "SHORE");
        setPlain (*p, vaivenOn, 1.0f);
        setPlain (*p, vaivenPad, 1.0f);
        setPlain (*p, vaivenTide, 1.0f);
        setPlain (*p, vaivenTideRate, 0.0f);   // one beat a cycle
        setPlain (*p, vaivenTideShape, (float) c.shape);
        setPlain (*p, vaivenPadX, c.x);
        setPlain (*p, vaivenPadY, c.y);

        velk::test::FakePlayHead head;
        p->setPlayHead (&head);
        head.info.setBpm (bpm);
        head.info.setIsPlaying (true);
        const double beatsPerBlock = blockSize / rate * bpm / 60.0;
        for (int b = 0; b < 120; ++b)
        {
            // An offset keeps the phases off the cycle's simple fractions.
            const double beat = 0.013 + b * beatsPerBlock;
            head.info.setPpqPosition (beat);
            velk::test::render (*p, 1, blockSize);
            const auto drawn = velk::vaiven::tidePadPoint (c.shape, beat - std::floor (beat), c.x, c.y);
            ASSERT_EQ (p->getVaivenShown().x, drawn.x) << "shape " << c.shape << " block " << b;
            ASSERT_EQ (p->getVaivenShown().y, drawn.y) << "shape " << c.shape << " block " << b;
        }
        p->setPlayHead (nullptr);
    }
}
