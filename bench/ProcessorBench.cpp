// The whole processor at 48 kHz in 512-sample blocks: a kit's eight-pad pattern on the standalone's
// own clock with SPACE and ECHO on, with VAIVÉN off (one engine) and on (two engines and the cross-fade).
// "rtf" is seconds of audio rendered per CPU second. Then the processor at rest in 256-sample blocks.

#include "processor/VelkMorvastProcessor.h"
#include "sound/ParamTable.h"

#include <benchmark/benchmark.h>
#include <ctime>

using namespace velk::morvast;

namespace
{
double threadSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + 1e-9 * (double) ts.tv_nsec;
}

void processorPattern (benchmark::State& state)
{
    constexpr int blockSize = 512;
    juce::ScopedJuceInitialiser_GUI juce;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    VelkMorvastProcessor p;
    p.prepareToPlay (48000.0, blockSize);
    p.loadFactoryPreset (1);   // the first kit: all eight rows play
    for (int pad = 0; pad < numPads; ++pad)
        p.parameter (padIndex (pad, wireOn)).setValueNotifyingHost (state.range (1) ? 1.0f : 0.0f);
    p.parameter (spaceOn).setValueNotifyingHost (1.0f);
    p.parameter (echoOn).setValueNotifyingHost (1.0f);
    p.parameter (vaivenOn).setValueNotifyingHost (state.range (0) ? 1.0f : 0.0f);
    p.setPlaying (true);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int i = 0; i < 200; ++i)   // let the pattern fill the voices and the tails
        p.processBlock (buffer, midi);

    for (auto _ : state)
    {
        p.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }

    const double seconds = (double) state.iterations() * blockSize / 48000.0;
    state.counters["rtf"] = benchmark::Counter (seconds, benchmark::Counter::kIsRate);
}

// At rest with an audio device: the standalone stopped, INIT's SPACE and ECHO on, one strike rung out
// for a minute (long past audibility), VAIVÉN off and on. "core%" is the share of one core the block
// costs in real time (its time over the block's 5.333 ms).
void processorAtRest (benchmark::State& state)
{
    constexpr int blockSize = 256;
    constexpr double rate = 48000.0;
    juce::ScopedJuceInitialiser_GUI juce;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    VelkMorvastProcessor p;
    p.prepareToPlay (rate, blockSize);
    p.parameter (vaivenOn).setValueNotifyingHost (state.range (0) ? 1.0f : 0.0f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    p.strike (0, 1.0f);
    for (int i = 0; i < (int) (60.0 * rate / blockSize); ++i)
        p.processBlock (buffer, midi);
    if (buffer.getMagnitude (0, blockSize) > 1.0e-6f)
        state.SkipWithError ("the strike has not rung out");

    const double start = threadSeconds();
    for (auto _ : state)
    {
        p.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }
    const double cpu = threadSeconds() - start;

    state.counters["core%"] = cpu / (double) state.iterations() / (blockSize / rate) * 100.0;
}
} // namespace

BENCHMARK (processorPattern)->ArgNames ({ "vaiven", "wire" })->Args ({ 0, 0 })->Args ({ 1, 0 })->Args ({ 0, 1 })->Args ({ 1, 1 })
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (processorAtRest)->ArgName ("vaiven")->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
