/*
 * Builds short stereo signals, runs them through an effect and measures what comes out. A render
 * returns a new buffer, which the checks then scan for non-finite samples, energy or peak. The
 * effect is passed by reference, so any state it holds carries over into the next render.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace velk::testing
{

struct Stereo
{
    // Both must stay the same length: size() reads only the left one, and loops index both by it.
    std::vector<float> left, right;

    explicit Stereo (size_t n = 0) : left (n, 0.0f), right (n, 0.0f) {}
    size_t size() const { return left.size(); }
};

inline bool allFinite (const Stereo& s)
{
    for (size_t i = 0; i < s.size(); ++i)
        if (! std::isfinite (s.left[i]) || ! std::isfinite (s.right[i]))
            return false;
    return true;
}

inline double energy (const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    // Half-open range, cut at the end of the buffer.
    for (size_t i = from; i < to && i < x.size(); ++i)
        sum += (double) x[i] * x[i];
    return sum;
}

inline float peak (const Stereo& s)
{
    float p = 0.0f;
    // A NaN compares false and is skipped here; allFinite catches it.
    for (size_t i = 0; i < s.size(); ++i)
        p = std::max ({ p, std::abs (s.left[i]), std::abs (s.right[i]) });
    return p;
}

// Renders `input` (any length; silence beyond it) through `effect` in 64-sample sub-blocks, the way the
// engine calls it, into a buffer of `length` samples. `paramsAt` gives the settings for each sub-block start.
template <typename Effect, typename ParamsAt>
Stereo renderBlocks (Effect& effect, const Stereo& input, size_t length, ParamsAt paramsAt)
{
    Stereo out (length);
    Stereo padded (length);
    for (size_t i = 0; i < std::min (length, input.size()); ++i)
    {
        padded.left[i] = input.left[i];
        padded.right[i] = input.right[i];
    }
    for (size_t start = 0; start < length; start += 64)
    {
        // The last block may be shorter: length 100 gives 64, then 36.
        const int n = (int) std::min<size_t> (64, length - start);
        effect.process (padded.left.data() + start, padded.right.data() + start,
                        out.left.data() + start, out.right.data() + start, n, paramsAt (start));
    }
    return out;
}

inline Stereo impulse (float leftValue = 1.0f, float rightValue = 0.0f)
{
    Stereo s (1);
    s.left[0] = leftValue;
    s.right[0] = rightValue;
    return s;
}

} // namespace velk::testing
