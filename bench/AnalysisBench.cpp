/*
 * Times the same synthetic strike by two routes, from a WAV file and from a mono mix in memory, so
 * the gap between them is roughly the cost of reading and mixing. The signal and the file are made
 * before the timed loop. Each pass fills a fresh Part.
 */
#include "sound/Analysis.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <vector>

using namespace velk::morvast;

namespace
{

constexpr double rate = 48000.0;
constexpr int seconds = 6;

// A struck plate: twenty inharmonic modes with their own ring times, slightly different in each channel,
// over a faint noise floor.
std::vector<std::vector<float>> strikePlate()
{
    const int length = (int) rate * seconds;
    std::vector<std::vector<float>> channels (2, std::vector<float> ((size_t) length, 0.0f));
    juce::Random random (1234);
    // 50 ms at 48 kHz: only the noise floor sounds before the strike.
    const int lead = 2400;
    for (int m = 0; m < 20; ++m)
    {
        // 140 Hz for the first mode, about 8.5 kHz for the last, well below the 24 kHz Nyquist
        // limit.
        const double hz = 140.0 * std::pow (1.0 + m, 1.37);
        const double ring = 3.0 / (1.0 + 0.3 * m);
        const double amp = 0.3 / (1.0 + m);
        for (int c = 0; c < 2; ++c)
        {
            // The envelope falls by 60 dB, to a thousandth, in ring seconds: 3 s for m = 0, about
            // 0.45 s for m = 19.
            const double perSample = std::exp (-std::log (1000.0) / (ring * rate));
            double envelope = amp * (c == 0 ? 1.0 : 0.8);
            for (int i = lead; i < length; ++i, envelope *= perSample)
                channels[(size_t) c][(size_t) i] += (float) (envelope * std::cos (2.0 * M_PI * hz * (i - lead) / rate + c));
        }
    }
    for (auto& channel : channels)
        for (auto& s : channel)
            s += (random.nextFloat() - 0.5f) * 1e-4f;
    return channels;
}

juce::File writePlate()
{
    const auto channels = strikePlate();
    auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velk-bench-plate.wav");
    // A JUCE output stream appends to an existing file, so a leftover must go first.
    file.deleteFile();
    juce::WavAudioFormat wav;
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, 24, {}, 0));
    // The writer owns the stream now; keeping it here too would delete it twice.
    stream.release();
    const float* data[] = { channels[0].data(), channels[1].data() };
    writer->writeFromFloatArrays (data, 2, (int) channels[0].size());
    return file;
}

// The whole job as the pool runs it: a 6 s stereo 48 kHz WAV file read, mixed and analysed.
void analyseSixSecondStereoFile (benchmark::State& state)
{
    const auto file = writePlate();
    for (auto _ : state)
    {
        Part part;
        juce::String error;
        const bool ok = analyseFile (file, part, error);
        benchmark::DoNotOptimize (ok);
        // Finding fewer than half of the twenty modes counts as a failure.
        if (! ok || part.numModes < 10)
            state.SkipWithError ("analysis failed");
    }
    file.deleteFile();
}

// The analysis alone, on the mono mix already in memory.
void analyseSixSecondSignal (benchmark::State& state)
{
    const auto channels = strikePlate();
    std::vector<float> mono (channels[0].size());
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = channels[0][i] * 0.5f + channels[1][i] * 0.5f;
    for (auto _ : state)
    {
        Part part;
        juce::String error;
        benchmark::DoNotOptimize (analyse (mono.data(), (int64_t) mono.size(), rate, part, error));
    }
}

} // namespace

BENCHMARK (analyseSixSecondStereoFile)->Unit (benchmark::kMillisecond);
BENCHMARK (analyseSixSecondSignal)->Unit (benchmark::kMillisecond);
