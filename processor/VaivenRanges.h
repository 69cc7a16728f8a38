#pragma once

#include <array>
#include <span>

#include <juce_audio_processors/juce_audio_processors.h>

#include "sound/ParamTable.h"

namespace velk::morvast
{

// The normalisation of every table parameter as a plain table, so the audio thread converts values without
// virtual calls. Taken from the host parameters themselves, so it matches what they do exactly.
class ParamRanges
{
public:
    struct Range
    {
        float start = 0.0f;
        float end = 1.0f;
        float skew = 1.0f;
        float defaultValue = 0.0f; // plain
        bool whole = false;        // Int, Bool and Choice parameters: only whole numbers are legal
        bool halfUp = false;       // a whole value halfway between two rounds up (on/off switches)
    };

    // Every parameter 0..1, linear, default 0.
    ParamRanges() = default;

    // From the 290 table parameters in table order.
    explicit ParamRanges (std::span<juce::RangedAudioParameter* const, morvast::numParams> parameters);

    // Plain value to 0..1. A value that is not finite stands for the parameter's default, and every value
    // is clamped into the range first, so nothing from outside can push a normalised value off 0..1.
    float normalise (int index, float plain) const noexcept
    {
        const auto& r = ranges[(size_t) index];
        float v = std::isfinite (plain) ? plain : r.defaultValue;
        v = juce::jlimit (r.start, r.end, v);
        if (r.whole)
            v = snap (r, v);
        const float proportion = juce::jlimit (0.0f, 1.0f, (v - r.start) / (r.end - r.start));
        return r.skew == 1.0f ? proportion : std::pow (proportion, r.skew);
    }

    // 0..1 back to a plain value; anything off 0..1 (NaN included) is pinned to its nearer end.
    float plain (int index, float normalised) const noexcept
    {
        const auto& r = ranges[(size_t) index];
        float proportion = normalised > 0.0f ? (normalised < 1.0f ? normalised : 1.0f) : 0.0f;
        if (r.skew != 1.0f && proportion > 0.0f)
            proportion = std::exp (std::log (proportion) / r.skew);
        const float v = r.start + (r.end - r.start) * proportion;
        return r.whole ? snap (r, juce::jlimit (r.start, r.end, v)) : v;
    }

    const Range& operator[] (int index) const noexcept { return ranges[(size_t) index]; }

private:
    static float snap (const Range& r, float v) noexcept
    {
        return r.halfUp ? std::floor (v + 0.5f) : (float) juce::roundToInt (v);
    }

    std::array<Range, morvast::numParams> ranges {};
};

} // namespace velk::morvast
