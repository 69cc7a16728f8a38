// The built LV2 plug-in under a bare host that speaks as Ardour and jalv do: what such a host learns of
// the parameters, and where the pattern falls on its clock.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "support/BareLv2Host.h"
#include "support/ProcessorFixture.h"
#include "support/TempoMapSession.h"

using velk::test::BareLv2Host;

namespace
{
const std::string lv2Uri = "https://oskelane.org/plugins/velk-morvast";

// Every parameter's plain value in the processor, by the URI the LV2 bundle gives it.
std::map<std::string, float> valuesByUri (VelkMorvastProcessor& p)
{
    std::map<std::string, float> values;
    for (auto* param : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
        {
            const auto iri = juce::URL::addEscapeChars (ranged->paramID, true);
            values[lv2Uri + ":" + iri.toStdString()] = ranged->convertFrom0to1 (ranged->getValue());
        }
    return values;
}

void expectHostSees (const BareLv2Host& host, const std::map<std::string, float>& expected)
{
    int missing = 0;
    for (const auto& [uri, value] : expected)
    {
        const auto found = host.reported.find (uri);
        if (found == host.reported.end())
        {
            ++missing;
            continue;
        }
        EXPECT_NEAR (found->second, value, 1.0e-4f * std::max (1.0f, std::abs (value))) << uri;
    }
    EXPECT_EQ (missing, 0) << "parameters the host never heard of, of " << expected.size();
}
} // namespace

TEST (Lv2BareHost, TheHostHearsEveryParameterValueFromTheStartAndAfterAProgramChange)
{
    BareLv2Host host (VELK_LV2_BINARY, 48000.0, 512);
    ASSERT_TRUE (host.ready());

    // What the instrument holds when it starts, and after the host picks a program.
    auto reference = velk::test::makeProcessor (juce::AudioProcessor::wrapperType_LV2);
    const auto atStart = valuesByUri (*reference);
    ASSERT_GT (atStart.size(), 200u);
    const int program = reference->getNumPrograms() / 2;
    reference->setCurrentProgram (program);
    const auto afterProgram = valuesByUri (*reference);
    int differing = 0;
    for (const auto& [uri, value] : afterProgram)
        differing += atStart.at (uri) != value ? 1 : 0;
    ASSERT_GT (differing, 0) << "the program chosen must change something";

    for (int b = 0; b < 4; ++b)
        host.run (512);
    {
        SCOPED_TRACE ("after instantiation");
        expectHostSees (host, atStart);
    }

    host.reported.clear();
    ASSERT_TRUE (host.restoreProgram (program, lv2Uri));
    for (int b = 0; b < 4; ++b)
        host.run (512);
    {
        SCOPED_TRACE ("after a program change");
        expectHostSees (host, afterProgram);
    }
}

// A tempo map that changes at bar 3, the host sending `time:Position` as Ardour and jalv do (the bar,
// the beat in the bar, the meter, the tempo, the sample time, the speed; no `time:beat`), in every block
// or only when the transport changes: every step sounds once on the host's beat, through the change and
// after relocating back across it and forward past it.
TEST (Lv2BareHost, ThePatternKeepsTheHostsBeatAcrossATempoChangeWhereverTheHostLocates)
{
    constexpr int blockSize = 512;
    const velk::test::TempoMap map;
    const auto blocks = velk::test::tempoMapSession (map, blockSize);
    const auto expected = velk::test::stepSamples (map, blocks, blockSize);
    ASSERT_GT (expected.size(), 40u);

    juce::MemoryBlock state;
    velk::test::stepMachine (juce::AudioProcessor::wrapperType_LV2, map.sampleRate, blockSize)->getStateInformation (state);
    const auto stateText = state.toBase64Encoding().toStdString();

    for (const bool everyBlock : { true, false })
    {
        SCOPED_TRACE (everyBlock ? "a position in every block" : "a position only at changes");
        BareLv2Host host (VELK_LV2_BINARY, map.sampleRate, blockSize);
        ASSERT_TRUE (host.ready());
        ASSERT_TRUE (host.restoreState (stateText, lv2Uri));

        std::vector<float> out;
        for (const auto& block : blocks)
        {
            BareLv2Host::Position position;
            position.frame = block.frame;
            position.rolling = block.rolling;
            position.bar = block.bar;
            position.barBeat = block.barBeat;
            position.bpm = (float) block.bpm;
            const auto& y = host.run (blockSize, everyBlock || block.changed ? &position : nullptr);
            out.insert (out.end(), y.begin(), y.end());
        }
        velk::test::expectEveryStepOnce (expected, velk::test::onsets (out));
    }
}
