#pragma once

// The arithmetic floor of the engine's inner loop: a plain bank of two-pole resonators, eight lanes wide,
// updated one sample at a time with one shared excitation and one summed output, nothing else. The
// engine's worst case is reported as a ratio to this bank, measured in the same run: a ratio holds across
// machines where an absolute time does not.

#include <vector>

namespace velk::bench
{

struct ReferenceBank
{
    static constexpr int lanes = 8;

    // `modes` resonators (padded to a multiple of eight) with the frequencies and decays of the engine
    // benchmark's parts: seventeen bodies' worth of inharmonic series between 70 and 4,000 Hz, 8 s decays.
    explicit ReferenceBank (int modes, double sampleRate = 48000.0);

    // Renders n samples of the bank's summed output for the excitation `in` into `out`. Uses the AVX2
    // build where the machine has it, like the engine.
    void render (const float* in, float* out, int n) noexcept;

    // Nanoseconds per mode and sample, the best of a few timed runs on the calling thread's CPU clock.
    double nanosecondsPerModeSample (int samples = 48000, int runs = 5);

    int modes = 0;
    std::vector<float> c, s, re, im, gain;
};

} // namespace velk::bench
