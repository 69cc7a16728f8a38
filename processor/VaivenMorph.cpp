#include "processor/VaivenMorph.h"
#include "processor/VaivenBlend.h"
#include "processor/VaivenTide.h"
#include "sound/SoftClip.h"

#include <algorithm>
#include <cmath>

namespace velk::morvast
{

using namespace velk::morvast;

namespace
{
// Moves `from` towards `to` by at most `step`, never past it.
float approach (float from, float to, double step) noexcept
{
    if (std::abs ((double) to - from) <= step)
        return to;
    return (float) (to > from ? from + step : from - step);
}
} // namespace

const float* Morph::station (const Ferry& ferry, int k) const noexcept
{
    // A missing shore stands in as the knobs wherever it would be.
    if (const float* shore = ferry.liveShore (k))
        return shore;
    return morphKnobs.data();
}

MorphResult Morph::follow (const ParamValues& values) noexcept
{
    morphPosition = clamp01 (values[vaivenPos]);
    morphX = clamp01 (values[vaivenPadX]);
    morphY = clamp01 (values[vaivenPadY]);
    return { 0.0f, morphPosition, morphX, morphY };
}

MorphResult Morph::run (ParamValues& values, ParamValues& valuesB, const ParamRanges& ranges, Ferry& ferry,
                        const MorphClock& clock, int numSamples, double sampleRate) noexcept
{
    if (! (values[vaivenOn] >= 0.5f))
        return follow (values);

    for (int j = 0; j < numParams; ++j)
        morphKnobs[(size_t) j] = ranges.normalise (j, values[(size_t) j]);

    Settings s;
    s.lastStation = truncateInto (values[vaivenRoute], 0, 6) + 1;
    s.crossing = truncateInto (values[vaivenCrossing], 0, 8);
    s.shape = tideShapeOf (values[vaivenTideShape]);
    s.tide = values[vaivenTide] >= 0.5f;
    const double cycle = std::max (0.25, tideCycleBeats[truncateInto (values[vaivenTideRate], 0, 8)]);

    ferry.receive();

    double tempo = clock.tempo > 0.0 && std::isfinite (clock.tempo) ? clock.tempo : 120.0;
    tempo = std::clamp (tempo, 20.0, 999.0);
    s.blockBeats = sampleRate > 0.0 && numSamples > 0 ? (double) numSamples / sampleRate * tempo / 60.0 : 0.0;

    if (s.tide)
    {
        if (clock.stopped)
            tidePhase += s.blockBeats / cycle; // no transport to follow: the tide runs on at the tempo
        else
            tidePhase = (std::isfinite (clock.position) ? clock.position : 0.0) / cycle;
        s.phase = tidePhase - std::floor (tidePhase);
    }

    const float mix = values[vaivenPad] >= 0.5f ? pad (ferry, values, s) : strip (ferry, values, s);

    valuesB = values;
    for (int j = 0; j < numParams; ++j)
    {
        const auto i = (size_t) j;
        switch (ferry.kinds[i])
        {
            case blended:
                values[i] = valuesB[i] = ranges.plain (j, morphSideA[i]);
                break;
            case stepped:
                values[i] = ranges.plain (j, morphSideA[i]);
                valuesB[i] = ranges.plain (j, morphSideB[i]);
                break;
            default:
                break;
        }
    }

    return { mix, morphPosition, morphX, morphY };
}

float Morph::strip (const Ferry& ferry, const ParamValues& values, const Settings& s) noexcept
{
    const int last = s.lastStation;
    const double f = s.phase;
    double p;

    if (s.tide)
        p = tideStripPosition (s.shape, f, last);
    else
    {
        const float target = clamp01 (values[vaivenPos]);
        // A CROSSING glide covers one station interval per crossing length.
        p = s.crossing == 0 ? target
                            : approach (morphPosition, target, s.blockBeats / crossingBeats[s.crossing] / last);
    }

    morphPosition = (float) p;

    const auto [i, g] = segmentAt (last, morphPosition);
    const float* lower = station (ferry, i);
    const float* upper = station (ferry, i + 1);
    // Engine A always carries the even-numbered station and engine B the odd one, so passing a station
    // never moves a station's sound to the other engine and the mix stays continuous.
    const bool lowerIsEven = (i % 2) == 0;
    const float* even = lowerIsEven ? lower : upper;
    const float* odd = lowerIsEven ? upper : lower;

    blendSegment ({ ferry.kinds.data(), morphKnobs.data(), even, odd, morphSideA.data(), morphSideB.data() },
                  lower, upper, g);

    return lowerIsEven ? g : 1.0f - g;
}

float Morph::pad (const Ferry& ferry, const ParamValues& values, const Settings& s) noexcept
{
    const float targetX = clamp01 (values[vaivenPadX]);
    const float targetY = clamp01 (values[vaivenPadY]);

    if (s.tide)
        tidePoint (targetX, targetY, s);
    else
        glideTowards (targetX, targetY, s);

    const auto weights = cornerWeights (morphX, morphY);

    choosePair (weights);
    padSides (ferry, weights);

    const float pairWeight = weights[morphPairA] + weights[morphPairB];
    return pairWeight > 0.000001f ? weights[morphPairB] / pairWeight : 0.5f;
}

void Morph::tidePoint (float targetX, float targetY, const Settings& s) noexcept
{
    const auto point = tidePadPoint (s.shape, s.phase, targetX, targetY);
    morphX = point.x;
    morphY = point.y;
}

void Morph::glideTowards (float targetX, float targetY, const Settings& s) noexcept
{
    if (s.crossing == 0)
    {
        morphX = targetX;
        morphY = targetY;
        return;
    }

    // Straight towards the target, one side of the square per crossing length.
    const double step = s.blockBeats / crossingBeats[s.crossing];
    const double dx = (double) targetX - morphX, dy = (double) targetY - morphY;
    const double distance = std::sqrt (dx * dx + dy * dy);
    if (distance <= step)
    {
        morphX = targetX;
        morphY = targetY;
    }
    else
    {
        morphX = (float) (morphX + dx * step / distance);
        morphY = (float) (morphY + dy * step / distance);
    }
}

void Morph::choosePair (const CornerWeights& weights) noexcept
{
    // The two strongest corners; ties go to the lower corner number.
    const int first = dominantCorner (weights);
    int second = first == 0 ? 1 : 0;
    for (int k = 0; k < 4; ++k)
        if (k != first && weights[k] > weights[second])
            second = k;

    // Bring the engines' pair to hold those two while moving as little as possible: an engine takes new
    // stepped values only when its corner leaves the two strongest.
    int& a = morphPairA;
    int& b = morphPairB;
    const bool holdsBoth = (a == first && b == second) || (a == second && b == first);
    if (holdsBoth)
        return;

    if (a == first)
        b = second;
    else if (b == first)
        a = second;
    else if (a == second)
        b = first;
    else if (b == second)
        a = first;
    else if (weights[b] < weights[a])
    {
        b = first;
        a = second;
    }
    else
    {
        a = first;
        b = second;
    }
}

void Morph::padSides (const Ferry& ferry, const CornerWeights& weights) noexcept
{
    const std::array<const float*, 4> corners { station (ferry, 0), station (ferry, 1), station (ferry, 2),
                                                station (ferry, 3) };
    blendCorners ({ ferry.kinds.data(), morphKnobs.data(), corners[(size_t) morphPairA], corners[(size_t) morphPairB],
                    morphSideA.data(), morphSideB.data() },
                  corners, weights);
}

} // namespace velk::morvast
