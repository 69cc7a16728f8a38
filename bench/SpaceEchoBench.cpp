// Cost of the SPACE reverb and the ECHO per character at 48 kHz, called in 64-sample sub-blocks as the
// engine calls them. "core%" is the share of one core the effect takes to keep up with real time.
#include "sound/Echo.h"
#include "sound/SpaceReverb.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

namespace
{
constexpr double benchRate = 48000.0;
constexpr int subBlock = 64;
constexpr int blocksPerSecond = (int) benchRate / subBlock; // 750 sub-blocks: one second of audio

// One second of sparse decaying noise bursts, like a few voices feeding a send.
std::vector<float> makeSend()
{
    std::vector<float> send ((size_t) benchRate);
    uint32_t state = 12345;
    for (size_t i = 0; i < send.size(); ++i)
    {
        state = state * 1664525u + 1013904223u;
        const float envelope = std::exp (-(float) (i % 12000) / 1500.0f);
        send[i] = (float) (int32_t) state / 2147483648.0f * 0.3f * envelope;
    }
    return send;
}

void reportCore (benchmark::State& state)
{
    // CPU time per 100 s of audio: the share of one core in percent (printed with a time unit).
    state.counters["core%"] = benchmark::Counter ((double) state.iterations() / 100.0,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void spaceType (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals; // as the engine renders
    velk::morvast::SpaceReverb reverb;
    reverb.prepare (benchRate);
    const auto send = makeSend();
    std::vector<float> outL (subBlock), outR (subBlock);
    velk::morvast::SpaceReverb::Params params;
    params.type = (int) state.range (0);
    params.decay = 2.5f;

    for (auto _ : state)
    {
        for (int block = 0; block < blocksPerSecond; ++block)
        {
            const float* in = send.data() + (size_t) block * subBlock;
            reverb.process (in, in, outL.data(), outR.data(), subBlock, params);
        }
        benchmark::DoNotOptimize (outL.data());
    }
    reportCore (state);
}

void echoType (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    velk::morvast::Echo echo;
    echo.prepare (benchRate);
    const auto send = makeSend();
    std::vector<float> outL (subBlock), outR (subBlock);
    velk::morvast::Echo::Params params;
    params.type = (int) state.range (0);
    params.feedback = 0.6f;

    for (auto _ : state)
    {
        for (int block = 0; block < blocksPerSecond; ++block)
        {
            const float* in = send.data() + (size_t) block * subBlock;
            echo.process (in, in, outL.data(), outR.data(), subBlock, params);
        }
        benchmark::DoNotOptimize (outL.data());
    }
    reportCore (state);
}
// An echo at 192 kHz, the rate where a type change weighs most on a block, with a send and outputs.
struct HighRateEcho
{
    HighRateEcho()
    {
        echo.prepare (192000.0);
        params.feedback = 0.6f;
    }
    void block (const float* in) { echo.process (in, in, outL.data(), outR.data(), subBlock, params); }

    velk::morvast::Echo echo;
    velk::morvast::Echo::Params params;
    const std::vector<float> send = makeSend();
    std::vector<float> outL = std::vector<float> (subBlock), outR = std::vector<float> (subBlock);
};

// One 64-sample block at 192 kHz in which ECHO TYPE changes (every iteration switches between two
// characters), after the lines were filled: the worst block a type change makes. The budget of such a
// block is 333 µs.
void echoTypeChangeBlock (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    HighRateEcho e;
    for (size_t at = 0; at + subBlock <= e.send.size(); at += subBlock)
        e.block (e.send.data() + at);

    int type = 0;
    for (auto _ : state)
    {
        e.params.type = type = (type + 1) % 2 + (int) state.range (0) * 2;
        e.block (e.send.data());
        benchmark::DoNotOptimize (e.outL.data());
    }
}

// The blocks that follow a type change, while what the old character left is cleared behind the scenes:
// one iteration is the change block and the 99 after it (about 33 ms at 192 kHz).
void echoBlocksAfterTypeChange (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    HighRateEcho e;

    int type = 0;
    for (auto _ : state)
    {
        e.params.type = type = 1 - type;
        for (int block = 0; block < 100; ++block)
            e.block (e.send.data() + (size_t) block * subBlock);
        benchmark::DoNotOptimize (e.outL.data());
    }
}
} // namespace

// SPACE TYPE: 0 HALL, 1 ROOM, 2 PLATE, 3 SPRING, 4 SHIMMER, 5 CLOUD.
BENCHMARK (spaceType)->DenseRange (0, 5)->Unit (benchmark::kMillisecond);
// ECHO TYPE: 0 TAPE, 1 DIGITAL, 2 BUCKET, 3 REVERSE.
BENCHMARK (echoType)->DenseRange (0, 3)->Unit (benchmark::kMillisecond);
// Switching TAPE and DIGITAL (0), BUCKET and REVERSE (1).
BENCHMARK (echoTypeChangeBlock)->DenseRange (0, 1)->Unit (benchmark::kMicrosecond);
BENCHMARK (echoBlocksAfterTypeChange)->Unit (benchmark::kMicrosecond);
