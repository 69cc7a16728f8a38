// Cost of the VAIVÉN morph per 512-sample block at 48 kHz: the values of both engines from seven shores,
// with the tide running, on the strip (8 SHORES) and on the pad. "core%" is the share of one core the
// morph takes to keep up with real time.
#include "processor/ParameterLayout.h"
#include "tests/support/BareProcessor.h"
#include "processor/VaivenFerry.h"
#include "processor/VaivenMorph.h"
#include "processor/VaivenRanges.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace velk::morvast;

constexpr double benchRate = 48000.0;
constexpr int blockSize = 512;

using velk::test::LayoutHost;

void morphBlocks (benchmark::State& state, bool padMode)
{
    juce::ScopedJuceInitialiser_GUI juce; // the value-tree state wants a message manager
    LayoutHost host;
    std::array<juce::RangedAudioParameter*, numParams> params {};
    ParamValues knobs {};
    for (int i = 0; i < numParams; ++i)
    {
        params[(size_t) i] = dynamic_cast<juce::RangedAudioParameter*> (host.getParameters()[i]);
        knobs[(size_t) i] = params[(size_t) i]->convertFrom0to1 (params[(size_t) i]->getDefaultValue());
    }
    const ParamRanges ranges (params);

    Ferry ferry;
    std::array<ParamValues, numStations> shores {};
    std::array<const ParamValues*, numStations> staged {};
    for (int k = 1; k < numStations; ++k)
    {
        // Every shore differs from the knobs in every parameter.
        for (int i = 0; i < numParams; ++i)
            shores[(size_t) k][(size_t) i] = ranges.plain (i, (float) ((i * 7 + k * 13) % 29) / 28.0f);
        staged[(size_t) k] = &shores[(size_t) k];
    }
    ferry.stageShores (staged, ranges);

    knobs[vaivenOn] = 1.0f;
    knobs[vaivenRoute] = 6.0f; // 8 SHORES
    knobs[vaivenTide] = 1.0f;
    knobs[vaivenTideRate] = 2.0f; // 1 BAR: every block lands somewhere new
    knobs[vaivenTideShape] = 3.0f; // HOLD: the dearest shape
    knobs[vaivenPad] = padMode ? 1.0f : 0.0f;
    knobs[vaivenPadX] = 0.4f;
    knobs[vaivenPadY] = 0.6f;

    Morph morph;
    MorphClock clock;
    ParamValues values {}, valuesB {};
    const double blockBeats = blockSize / benchRate * clock.tempo / 60.0;

    for (auto _ : state)
    {
        values = knobs; // the block's snapshot, as block processing takes it
        const auto result = morph.run (values, valuesB, ranges, ferry, clock, blockSize, benchRate);
        clock.position += blockBeats;
        benchmark::DoNotOptimize (result);
        benchmark::DoNotOptimize (values.data());
        benchmark::DoNotOptimize (valuesB.data());
    }

    // CPU time per 100 s of audio: the share of one core in percent (printed with a time unit).
    state.counters["core%"] = benchmark::Counter ((double) state.iterations() * blockSize / benchRate / 100.0,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void vaivenStripTide (benchmark::State& state) { morphBlocks (state, false); }
void vaivenPadTide (benchmark::State& state) { morphBlocks (state, true); }
} // namespace

BENCHMARK (vaivenStripTide);
BENCHMARK (vaivenPadTide);
