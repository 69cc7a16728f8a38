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

TEST (VaivenProcessor, TwoEnginesOnlyWhileOnAndEvenForABlockLongerThanPrepared)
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

    velk::test::render (*p, 1, 1024);   // longer than prepared: both engines, in prepared-size pieces
    EXPECT_TRUE (inside (*p).lastMixValid);
    EXPECT_FLOAT_EQ (inside (*p).lastMix, 1.0f);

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

// The strip draws the tide's path on the pad by sampling velk::morvast::tidePadPoint; over a render with a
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
            const auto drawn = velk::morvast::tidePadPoint (c.shape, beat - std::floor (beat), c.x, c.y);
            ASSERT_EQ (p->getVaivenShown().x, drawn.x) << "shape " << c.shape << " block " << b;
            ASSERT_EQ (p->getVaivenShown().y, drawn.y) << "shape " << c.shape << " block " << b;
        }
        p->setPlayHead (nullptr);
    }
}

// A part auditioned from the drawer is heard whole wherever VAIVÉN stands: off, at either end of a
// two-station route or between, and with the tide sweeping it. The shore differs from the knobs only on
// another pad, so every place on the route plays the auditioned pad alike, and the audition's level and
// envelope must be the same at each (within 1 dB).
TEST (VaivenProcessor, AnAuditionIsHeardWholeWhereverVaivenStands)
{
    constexpr int blockSize = 256, blocks = 160;
    constexpr int window = 2048;

    struct Place { const char* name; bool on; float position; bool tide; };
    const Place places[] = { { "off", false, 0.0f, false }, { "position 0", true, 0.0f, false },
                             { "position 0.5", true, 0.5f, false }, { "position 1", true, 1.0f, false },
                             { "tide", true, 0.0f, true } };

    const auto renderAudition = [&] (const Place& place, float& mixSeen)
    {
        auto p = makeProcessor();
        p->prepareToPlay (48000.0, blockSize);
        velk::test::loadDefaultScore (*p);

        VelkMorvastProcessor::Shores shores;
        VelkMorvastProcessor::Shore shore;
        shore.name = "OTHER PAD";
        for (int i = 0; i < numParams; ++i)
            shore.values[(size_t) i] = p->rawValue (i);
        shore.values[(size_t) padIndex (5, level)] = p->parameter (padIndex (5, level)).convertFrom0to1 (0.1f);
        shores[1] = shore;
        p->changeShores (shores, "SHORE");

        setPlain (*p, vaivenRoute, 0.0f);   // two stations: the knobs and the shore
        setPlain (*p, vaivenPos, place.position);
        velk::test::render (*p, 1, blockSize);   // switched off, the morph takes the position as it is
        setPlain (*p, vaivenOn, place.on ? 1.0f : 0.0f);
        if (place.tide)
        {
            setPlain (*p, vaivenTide, 1.0f);
            setPlain (*p, vaivenTideRate, 0.0f);   // one beat a cycle: the mix sweeps during the audition
            p->setPlaying (true);                  // the tide follows the standalone clock (the pattern is empty)
        }
        velk::test::render (*p, 8, blockSize);   // the morph settles where it stands

        p->audition (getFactoryParts()[9].part, 0, 0, 0.8f);
        auto out = velk::test::render (*p, blocks, blockSize);
        mixSeen = inside (*p).lastMix;
        return out;
    };

    const auto windowRms = [&] (const juce::AudioBuffer<float>& b, int w)
    {
        return b.getRMSLevel (0, w * window, window);
    };

    float mix = 0.0f;
    const auto reference = renderAudition (places[0], mix);
    const float referenceRms = reference.getRMSLevel (0, 0, reference.getNumSamples());
    ASSERT_GT (referenceRms, 0.001f);

    for (const auto& place : places)
    {
        const auto out = renderAudition (place, mix);
        if (place.on && ! place.tide)
        {
            EXPECT_NEAR (mix, place.position, 0.05f) << place.name;   // the crossfade really stands there
        }

        const float rms = out.getRMSLevel (0, 0, out.getNumSamples());
        EXPECT_NEAR (juce::Decibels::gainToDecibels (rms, -200.0f),
                     juce::Decibels::gainToDecibels (referenceRms, -200.0f), 1.0f) << place.name;

        // The same envelope: every window that carries the reference's sound holds it within 1 dB.
        for (int w = 0; w < out.getNumSamples() / window; ++w)
        {
            const float expected = windowRms (reference, w);
            if (expected < referenceRms * 0.01f)
                continue;
            EXPECT_NEAR (juce::Decibels::gainToDecibels (windowRms (out, w), -200.0f),
                         juce::Decibels::gainToDecibels (expected, -200.0f), 1.0f) << place.name << " window " << w;
        }
    }
}

// Engine B runs only while VAIVÉN is on; an audition made while it is off is not kept for it, or the
// part would sound again, on its own, when VAIVÉN is next switched on.
TEST (VaivenProcessor, AnAuditionWhileVaivenIsOffIsNotReplayedWhenItComesOn)
{
    auto p = makeProcessor();
    p->prepareToPlay (48000.0, 256);
    velk::test::loadDefaultScore (*p);
    VelkMorvastProcessor::Shores shores;
    shores[1] = VelkMorvastProcessor::Shore { "KNOBS", p->currentValues() };
    p->changeShores (shores, "SHORE");
    setPlain (*p, vaivenPos, 1.0f);
    velk::test::render (*p, 1, 256);

    p->audition (getFactoryParts()[9].part, 0, 0, 0.8f);
    const auto heard = velk::test::render (*p, 4, 256);
    ASSERT_GT (velk::test::peak (heard), 0.01f);

    setPlain (*p, vaivenOn, 1.0f);   // engine B's share is all of the output from here
    const auto after = velk::test::render (*p, 40, 256);
    EXPECT_LT (velk::test::peak (after), velk::test::peak (heard) * 0.01f);
}

// A host block longer or wider than the processor was prepared for sounds as the same audio in
// prepared-size blocks: with VAIVÉN standing on engine B's side, strikes from the screen and MIDI notes
// inside the long block, the pattern running on the standalone clock or on a host's.
TEST (VaivenProcessor, ALongHostBlockSoundsAsPreparedSizeBlocks)
{
    constexpr int prepared = 256;
    constexpr double rate = 48000.0, bpm = 120.0;
    struct Case { const char* name; int blockSize; int channels; bool host; };
    const Case cases[] = { { "four times as long", 4 * prepared, 2, false },
                           { "four times as long, host clock", 4 * prepared, 2, true },
                           { "not a whole number of pieces, host clock", 4 * prepared - 37, 2, true },
                           { "wider", prepared, 3, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        constexpr int hostBlocks = 24;

        // Renders the session with each host block played whole (`whole`) or cut into prepared-size blocks.
        const auto play = [&] (bool whole)
        {
            auto p = makeProcessor (c.host ? juce::AudioProcessor::wrapperType_VST3
                                           : juce::AudioProcessor::wrapperType_Standalone);
            p->prepareToPlay (rate, prepared);
            p->loadFactoryPreset (1);
            p->changeShores (shoresFromPreset (7), "SHORE");
            setPlain (*p, vaivenRoute, 0.0f);   // two stations: at POSITION 1 engine B plays the shore alone
            setPlain (*p, vaivenCrossing, 0.0f);   // CUT: the mix stands at once where the position is
            setPlain (*p, vaivenPos, 1.0f);
            setPlain (*p, vaivenOn, 1.0f);
            p->setPlaying (true);

            velk::test::FakePlayHead head;
            head.info.setBpm (bpm);
            head.info.setIsPlaying (true);
            p->setPlayHead (&head);

            juce::AudioBuffer<float> all (2, hostBlocks * c.blockSize);
            juce::AudioBuffer<float> block (c.channels, c.blockSize);
            for (int b = 0; b < hostBlocks; ++b)
            {
                juce::MidiBuffer midi;
                if (b % 3 == 1)
                {
                    midi.addEvent (juce::MidiMessage::noteOn (1, 36 + b % 8, 0.8f), 5);
                    midi.addEvent (juce::MidiMessage::noteOn (1, 60 + b % 12, 0.7f), prepared + 100);
                    midi.addEvent (juce::MidiMessage::noteOff (1, 60 + b % 12), c.blockSize - 20);
                }
                if (b % 4 == 2)
                    p->strike (b % numPads, 0.9f);

                block.clear();
                const juce::int64 frame = (juce::int64) b * c.blockSize;
                if (whole)
                {
                    head.info.setTimeInSamples (frame);
                    head.info.setPpqPosition ((double) frame * bpm / 60.0 / rate);
                    p->processBlock (block, midi);
                }
                else
                {
                    for (int start = 0; start < c.blockSize; start += prepared)
                    {
                        const int len = std::min (prepared, c.blockSize - start);
                        juce::AudioBuffer<float> piece (block.getArrayOfWritePointers(), 2, start, len);
                        juce::MidiBuffer pieceMidi;
                        pieceMidi.addEvents (midi, start, len, -start);
                        head.info.setTimeInSamples (frame + start);
                        head.info.setPpqPosition ((double) (frame + start) * bpm / 60.0 / rate);
                        p->processBlock (piece, pieceMidi);
                    }
                }
                for (int ch = 0; ch < 2; ++ch)
                    all.copyFrom (ch, b * c.blockSize, block, ch, 0, c.blockSize);
                for (int ch = 2; ch < c.channels; ++ch)
                    EXPECT_EQ (block.getMagnitude (ch, 0, c.blockSize), 0.0f);
            }
            EXPECT_TRUE (inside (*p).lastMixValid);
            EXPECT_FLOAT_EQ (inside (*p).lastMix, 1.0f);
            p->setPlayHead (nullptr);
            return all;
        };

        const auto pieces = play (false);
        const auto whole = play (true);
        ASSERT_GT (velk::test::peak (pieces), 0.01f);
        float worst = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < pieces.getNumSamples(); ++i)
                worst = std::max (worst, std::abs (whole.getSample (ch, i) - pieces.getSample (ch, i)));
        EXPECT_LT (worst, 1.0e-5f);
    }
}
