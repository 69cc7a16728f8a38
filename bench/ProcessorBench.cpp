// The whole processor at 48 kHz in 512-sample blocks: a kit's eight-pad pattern on the standalone's
// own clock with SPACE and ECHO on, with VAIVÉN off (one engine) and on (two engines and the cross-fade).
// "rtf" is seconds of audio rendered per CPU second.

#include "processor/VelkMorvastProcessor.h"
#include "sound/ParamTable.h"

#include <benchmark/benchmark.h>

using namespace velk::morvast;

namespace
{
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
} // namespace

BENCHMARK (processorPattern)->ArgNames ({ "vaiven", "wire" })->Args ({ 0, 0 })->Args ({ 1, 0 })->Args ({ 0, 1 })->Args ({ 1, 1 })
    ->Unit (benchmark::kMicrosecond);
