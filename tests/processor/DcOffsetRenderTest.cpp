// No sound of the instrument leaves a standing offset on the speakers: every factory preset and every
// striker, played through the processor for 4 s and then left for 2 s, rings out around zero and never
// sits at the output stage's ceiling. The wired loop (BODY B fed back into BODY A) and the bow's force
// both carry a constant part that the bodies would otherwise turn into a large offset.

#include <gtest/gtest.h>

#include "processor/FactoryPresets.h"
#include "support/ProcessorFixture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace velk::morvast;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 480;   // 100 blocks a second
constexpr int blocksPerSecond = 100;
constexpr int second = blocksPerSecond * blockSize;
constexpr int ceilingRun = 480;  // 10 ms pinned near full scale counts as sitting there
// An offset below -100 dBFS is no offset: a tail that has rung down to that level is noise in its ratio.
constexpr double inaudible = 1.0e-5;

// Its wired loop returned more than it was given below the bodies' lowest modes: one MALLET note
// latched it at full scale for good.
constexpr const char* glassInTheWater = "GLASS IN THE WATER";

struct DcCase
{
    const char* preset;
    int striker;   // -1: the preset's own
    int note = 60; // the held note of a one-pad build
};

struct Moments
{
    double mean = 0.0, rms = 0.0;
};

Moments momentsOf (const std::vector<float>& left, const std::vector<float>& right, int start, int length)
{
    double sum = 0.0, squares = 0.0;
    for (const auto* channel : { &left, &right })
        for (int i = start; i < start + length; ++i)
        {
            const double s = (*channel)[(size_t) i];
            sum += s;
            squares += s * s;
        }
    return { sum / (2.0 * length), std::sqrt (squares / (2.0 * length)) };
}

// The longest run of samples (in either channel) at or above 0.99 in magnitude.
int longestRunAtCeiling (const std::vector<float>& left, const std::vector<float>& right)
{
    int longest = 0;
    for (const auto* channel : { &left, &right })
    {
        int run = 0;
        for (float s : *channel)
        {
            run = std::abs (s) >= 0.99f ? run + 1 : 0;
            longest = std::max (longest, run);
        }
    }
    return longest;
}

struct Rendered
{
    std::vector<float> left, right;
    // The wire's return into BODY A of every sounding voice, read after each block: a loop that
    // latches holds it at one value (which the output's own blocker would hide).
    double feedbackSum = 0.0, feedbackSquares = 0.0;
};

// Plays the case through the processor: the factory preset loaded as a musician loads it, its
// pattern running for 4 s (PLAY) or, for a one-pad build, a note held for 4 s; then 2 s of silence.
Rendered play (const DcCase& dcCase)
{
    Rendered out;
    const auto& presets = getFactoryPresets();
    int index = -1;
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].name == dcCase.preset)
            index = (int) i;
    EXPECT_GE (index, 0) << dcCase.preset;
    if (index < 0)
        return out;
    const Preset& preset = presets[(size_t) index];

    auto p = velk::test::makeProcessor();
    p->prepareToPlay (rate, blockSize);
    p->loadFactoryPreset (index);
    if (dcCase.striker >= 0)
    {
        std::array<float, numParams> values {};
        for (int i = 0; i < numParams; ++i)
            values[(size_t) i] = p->rawValue (i);
        for (int pad = 0; pad < numPads; ++pad)
        {
            values[(size_t) padIndex (pad, PadParam::strOn)] = 1.0f;
            values[(size_t) padIndex (pad, PadParam::striker)] = (float) dcCase.striker;
        }
        p->setValues (values, "STRIKER");
    }

    bool hasPattern = false;
    for (int r = 0; r < Pattern::numRows; ++r)
        for (int s = 0; s < Pattern::numSteps; ++s)
            hasPattern = hasPattern || preset.pattern.velocity[r][s] > 0.0f;
    p->setPlaying (hasPattern);

    juce::AudioBuffer<float> block (2, blockSize);
    for (int b = 0; b < 6 * blocksPerSecond; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 0 && ! hasPattern)
            midi.addEvent (juce::MidiMessage::noteOn (1, dcCase.note, 0.9f), 0);
        if (b == 4 * blocksPerSecond)
        {
            p->setPlaying (false);
            if (! hasPattern)
                midi.addEvent (juce::MidiMessage::noteOff (1, dcCase.note), 0);
        }
        block.clear();
        p->processBlock (block, midi);
        out.left.insert (out.left.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
        out.right.insert (out.right.end(), block.getReadPointer (1), block.getReadPointer (1) + blockSize);
        for (const auto& voice : inside (*p).engineA.voiceStates())
            if (voice.active)
            {
                out.feedbackSum += voice.wireFeedback;
                out.feedbackSquares += (double) voice.wireFeedback * voice.wireFeedback;
            }
    }
    return out;
}

float peakOf (const Rendered& out, int start, int length)
{
    float m = 0.0f;
    for (int i = start; i < start + length; ++i)
        m = std::max ({ m, std::abs (out.left[(size_t) i]), std::abs (out.right[(size_t) i]) });
    return m;
}

// The preset's letters and digits, then the striker and the note where the case names them.
std::string caseName (const ::testing::TestParamInfo<DcCase>& info)
{
    std::string name;
    for (const char* c = info.param.preset; *c != 0; ++c)
        if ((*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9'))
            name += *c;
    if (info.param.striker >= 0)
        name += "_Striker" + std::to_string (info.param.striker);
    if (info.param.note != 60)
        name += "_Note" + std::to_string (info.param.note);
    return name;
}

std::vector<DcCase> allCases()
{
    std::vector<DcCase> cases;
    for (const auto& preset : getFactoryPresets())
        cases.push_back ({ preset.name.toRawUTF8(), -1 });
    // Every striker into a wired loop fed back into BODY A, and into the plainest build.
    for (const char* preset : { "TWO BELLS, ONE ROPE", "INIT" })
        for (int striker = 0; striker < 7; ++striker)
            cases.push_back ({ preset, striker });
    return cases;
}

class NoDcOffset : public ::testing::TestWithParam<DcCase>
{
};
} // namespace

TEST_P (NoDcOffset, RingsOutAroundZeroAndNeverSitsAtTheCeiling)
{
    const DcCase dcCase = GetParam();
    const auto out = play (dcCase);
    ASSERT_EQ (out.left.size(), (size_t) 6 * second);

    const Moments last = momentsOf (out.left, out.right, 5 * second, second);
    const Moments playing = momentsOf (out.left, out.right, 0, 4 * second);
    const int pinned = longestRunAtCeiling (out.left, out.right);
    if (std::getenv ("VELK_PRINT_DC") != nullptr)
        std::printf ("%-24s %2d  last |mean|/rms %.5f (rms %.3g)  playing |mean|/rms %.5f (rms %.3g)  pinned %d\n",
                     dcCase.preset, dcCase.striker, last.rms > 0 ? std::abs (last.mean) / last.rms : 0.0, last.rms,
                     playing.rms > 0 ? std::abs (playing.mean) / playing.rms : 0.0, playing.rms, pinned);

    EXPECT_GT (playing.rms, 1.0e-4) << "silent";
    EXPECT_LE (std::abs (last.mean), std::max (0.01 * last.rms, inaudible)) << "offset after the ring-out";
    EXPECT_LE (std::abs (playing.mean), std::max (0.01 * playing.rms, inaudible)) << "offset while playing";
    EXPECT_LT (pinned, ceilingRun) << "sits at the output ceiling";
}

INSTANTIATE_TEST_SUITE_P (PresetsAndStrikers, NoDcOffset, ::testing::ValuesIn (allCases()), caseName);

// The wired loop that latched: it never sits at the ceiling, for any striker.
TEST (NoDcOffsetWire, GlassInTheWaterNeverSitsAtTheCeiling)
{
    for (int striker = -1; striker < 7; ++striker)
    {
        const auto out = play ({ glassInTheWater, striker });
        ASSERT_EQ (out.left.size(), (size_t) 6 * second);
        EXPECT_LT (longestRunAtCeiling (out.left, out.right), ceilingRun) << "striker " << striker;
    }
}

// It rings, then decays well before the 2 s of silence are over.
TEST (NoDcOffsetWire, GlassInTheWaterRingsAndDecays)
{
    const auto out = play ({ glassInTheWater, -1 });
    ASSERT_EQ (out.left.size(), (size_t) 6 * second);
    const float ringing = peakOf (out, 0, second);
    const float tail = peakOf (out, 5 * second, second);
    EXPECT_GT (ringing, 0.05f);
    EXPECT_LT (tail, 0.1f * ringing);
}

// Every factory build whose BODY B is fed back into BODY A, played from the bottom of the keyboard to
// the top: the lower the note, the lower the bodies' modes and the more the loop returns below them.
// Each rings and dies away; none runs on by itself or sits at the ceiling.
namespace
{
std::vector<DcCase> wiredCases()
{
    std::vector<DcCase> cases;
    for (const auto& preset : getFactoryPresets())
    {
        bool fedBack = false;
        for (int pad = 0; pad < numPads; ++pad)
            fedBack = fedBack || (preset.values[(size_t) padIndex (pad, PadParam::wireOn)] > 0.5f
                                  && preset.values[(size_t) padIndex (pad, PadParam::wireBack)] > 0.0f);
        if (fedBack)
            for (int note = 24; note <= 96; note += 12)
                cases.push_back ({ preset.name.toRawUTF8(), -1, note });
    }
    return cases;
}

class WiredLoop : public ::testing::TestWithParam<DcCase>
{
};
} // namespace

TEST_P (WiredLoop, RingsAndDiesAwayAtEveryOctave)
{
    const auto out = play (GetParam());
    ASSERT_EQ (out.left.size(), (size_t) 6 * second);
    const float ringing = peakOf (out, 0, second);
    EXPECT_GT (ringing, 0.01f);
    EXPECT_LT (peakOf (out, 5 * second, second), 0.1f * ringing);
    EXPECT_LT (longestRunAtCeiling (out.left, out.right), ceilingRun);
    ASSERT_GT (out.feedbackSquares, 0.0);
    EXPECT_LT (std::abs (out.feedbackSum) / std::sqrt (out.feedbackSquares * 600.0), 0.3) << "the wire's return holds still";
}

INSTANTIATE_TEST_SUITE_P (FedBackBuilds, WiredLoop, ::testing::ValuesIn (wiredCases()), caseName);
