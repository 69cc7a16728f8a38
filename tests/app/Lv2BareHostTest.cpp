// The built LV2 plug-in under a bare host that speaks as Ardour and jalv do: what such a host learns of
// the parameters, and where the pattern falls on its clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/BareLv2Host.h"
#include "support/HostRecordings.h"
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

namespace
{
// A host's messages as recorded from Ardour 7.3 and from jalv 1.6.6 under a JACK timebase master
// (tests/app/host-positions/): per 512-sample block at 48 kHz, the `time:Position` sent, if any.
struct RecordedBlock
{
    bool sent = false;
    BareLv2Host::Position position;
};

std::vector<RecordedBlock> recordedBlocks (const std::string& name)
{
    const juce::File file (juce::String (VELK_SOURCE_DIR) + "/tests/app/host-positions/" + name);
    juce::StringArray lines;
    file.readLines (lines);
    std::vector<RecordedBlock> blocks;
    for (const auto& line : lines)
    {
        if (line.startsWith ("#") || line.trim().isEmpty())
            continue;
        RecordedBlock b;
        if (line.trim() != "-")
        {
            const auto f = juce::StringArray::fromTokens (line, " ", "");
            const auto missing = [] (const juce::String& v) { return v == "-999999"; };
            b.sent = true;
            b.position.frame = f[0].getLargeIntValue();
            b.position.rolling = f[1].getFloatValue() != 0.0f;
            b.position.placed = ! missing (f[2]);
            b.position.bar = f[2].getLargeIntValue();
            b.position.barBeat = f[3].getFloatValue();
            b.position.beatUnit = f[4].getIntValue();
            b.position.beatsPerBar = f[5].getFloatValue();
            b.position.bpm = f[6].getFloatValue();
        }
        blocks.push_back (b);
    }
    return blocks;
}
} // namespace

// Ardour and jalv disagree on what `time:barBeat` and `time:beatsPerMinute` count when the meter's beat
// is not a quarter note, and neither sends where a bar starts once the meter has changed. Replaying what
// each sent (every session at 120 quarter notes a minute), the pattern strikes where a host that gives the
// quarter-note position itself would have it strike: on the host's quarter notes, every step once.
TEST (Lv2BareHost, ThePatternFollowsTheHostsQuarterNotesInEveryMeterArdourAndJalvSend)
{
    constexpr int blockSize = 512;
    constexpr double sampleRate = 48000.0, samplesPerStep = sampleRate * 60.0 / 120.0 / 4.0;
    // Steps of pad 1 spread unevenly over the bar, so that a pattern a step or a beat out of place shows.
    constexpr int stepsOn[] = { 0, 3, 4, 6, 9, 10, 13 };

    auto machine = velk::test::stepMachine (juce::AudioProcessor::wrapperType_LV2, sampleRate, blockSize);
    {
        auto& score = inside (*machine).score;
        for (int s = 0; s < velk::morvast::Pattern::numSteps; ++s)
            score.pattern.velocity[0][s] = std::find (std::begin (stepsOn), std::end (stepsOn), s) != std::end (stepsOn) ? 1.0f : 0.0f;
        inside (*machine).scoreChanged();
    }
    juce::MemoryBlock state;
    machine->getStateInformation (state);
    const auto stateText = state.toBase64Encoding().toStdString();

    for (const auto* name : { "ardour-7-8.txt", "ardour-6-8.txt", "ardour-2-2.txt", "ardour-3-4.txt", "ardour-4-4-to-3-4.txt",
                              "jalv-7-8.txt", "jalv-6-8.txt", "jalv-2-2.txt", "jalv-3-4.txt", "jalv-4-4-to-3-4.txt" })
    {
        SCOPED_TRACE (name);
        const auto blocks = recordedBlocks (name);
        ASSERT_GT (blocks.size(), 800u);

        // Where each step falls: the host's sample time, carried on between its messages while it rolls,
        // read as quarter notes over the steady tempo.
        const auto frames = velk::test::rollingFrames (blocks, blockSize, [] (const RecordedBlock& block) {
            return block.sent ? std::optional (std::pair ((long long) block.position.frame, block.position.rolling)) : std::nullopt;
        });
        std::vector<double> expected;
        for (size_t b = 0; b < blocks.size(); ++b)
        {
            const auto frame = frames[b];
            if (frame < 0)
                continue;
            for (auto s = (long long) std::ceil ((double) frame / samplesPerStep); (double) s * samplesPerStep < (double) (frame + blockSize); ++s)
                if (std::find (std::begin (stepsOn), std::end (stepsOn), (int) (s & 15)) != std::end (stepsOn))
                    expected.push_back ((double) b * blockSize + (double) s * samplesPerStep - (double) frame);
        }
        ASSERT_GT (expected.size(), 20u);

        BareLv2Host host (VELK_LV2_BINARY, sampleRate, blockSize);
        ASSERT_TRUE (host.ready());
        ASSERT_TRUE (host.restoreState (stateText, lv2Uri));
        std::vector<float> out;
        for (const auto& block : blocks)
        {
            const auto& y = host.run (blockSize, block.sent ? &block.position : nullptr);
            out.insert (out.end(), y.begin(), y.end());
        }
        velk::test::expectEveryStepOnce (expected, velk::test::onsets (out));
    }
}
