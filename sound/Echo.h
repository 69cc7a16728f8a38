#pragma once

#include <vector>

namespace velk::morvast
{

// The tempo-locked ping-pong ECHO. Placeholder until the full delay lands: silent, allocation-free.
class Echo
{
public:
    struct Params
    {
        double bpm = 120.0;     // already resolved from host or TEMPO; the echo guards it itself
        int time = 5;           // ECHO TIME index
        int type = 0;           // ECHO TYPE index
        float feedback = 0.35f;
        float level = 0.6f;
    };

    void prepare (double sampleRate);
    bool isPrepared() const noexcept { return prepared; }

    // Adds n samples of echo of the stereo send into outL/outR.
    void process (const float* sendL, const float* sendR, float* outL, float* outR, int n, const Params& params);

private:
    bool prepared = false;
};

} // namespace velk::morvast
