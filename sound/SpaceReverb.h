#pragma once

#include <vector>

namespace velk
{

// The SPACE reverb. Placeholder until the full network lands: silent, allocation-free.
class SpaceReverb
{
public:
    struct Params
    {
        int type = 1;
        float size = 0.45f;
        float decay = 1.8f;
        float level = 0.7f;
    };

    void prepare (double sampleRate);
    void reset();
    bool isPrepared() const noexcept { return prepared; }

    // Adds the wet signal of n samples of the stereo send into outL/outR.
    void process (const float* inL, const float* inR, float* outL, float* outR, int n, const Params& params);

private:
    bool prepared = false;
};

} // namespace velk
