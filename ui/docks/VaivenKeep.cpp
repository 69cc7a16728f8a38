// KEEP's values: the morph's own blend, run once on the message thread over copies of the knobs and
// the shores, where the audio thread last published the ferry or the puck. It never touches the audio
// thread's morph or its live shores.

#include "ui/docks/VaivenDock.h"

#include <array>
#include <cmath>

#include "processor/VaivenBlend.h"
#include "processor/VelkMorvastProcessor.h"
#include "sound/SoftClip.h"

namespace velk::morvast::ui
{

ParamValues keptValues (VelkMorvastProcessor& processor)
{
    const auto& ranges = processor.getVaivenRanges();
    const auto knobs = processor.currentValues();

    // The stations, normalised: 0 the knobs, 1 .. 7 the shores; an empty shore stands in as the knobs.
    std::array<ParamValues, numStations> normalised {};
    std::array<const float*, numStations> stations {};
    for (int k = 0; k < numStations; ++k)
    {
        const auto& shore = processor.getShores()[(size_t) k];
        if (k > 0 && ! shore.has_value())
        {
            stations[(size_t) k] = stations[0];
            continue;
        }
        const auto& plain = k == 0 ? knobs : shore->values;
        for (int j = 0; j < numParams; ++j)
            normalised[(size_t) k][(size_t) j] = ranges.normalise (j, plain[(size_t) j]);
        stations[(size_t) k] = normalised[(size_t) k].data();
    }

    // One side is enough: a stepped value is taken from the nearer station, or the heaviest corner.
    ParamValues blend {};
    BlendSides sides { processor.getFerry().kinds.data(), stations[0], nullptr, nullptr, blend.data(), blend.data() };
    if (knobs[GlobalParam::vaivenPad] >= 0.5f)
    {
        const auto weights = cornerWeights (clamp01 (processor.getVaivenShown().x),
                                            clamp01 (processor.getVaivenShown().y));
        sides.steppedA = sides.steppedB = stations[(size_t) dominantCorner (weights)];
        blendCorners (sides, { stations[0], stations[1], stations[2], stations[3] }, weights);
    }
    else
    {
        const int last = juce::jlimit (0, 6, (int) knobs[GlobalParam::vaivenRoute]) + 1;
        const auto segment = segmentAt (last, clamp01 (processor.getVaivenShown().position));
        const float* from = stations[(size_t) segment.lower];
        const float* to = stations[(size_t) segment.lower + 1];
        sides.steppedA = sides.steppedB = segment.fraction < 0.5f ? from : to;
        blendSegment (sides, from, to, segment.fraction);
    }

    // Back to plain values. A value the blend left as the knobs keeps the knob's own plain value, so the
    // way there and back never nudges a knob that did not move.
    ParamValues kept {};
    for (int j = 0; j < numParams; ++j)
    {
        const auto i = (size_t) j;
        kept[i] = blend[i] == normalised[0][i] ? knobs[i] : ranges.plain (j, blend[i]);
    }

    for (int rest : { GlobalParam::vaivenOn, GlobalParam::vaivenPos, GlobalParam::vaivenTide, GlobalParam::vaivenPadX,
                      GlobalParam::vaivenPadY })
        kept[(size_t) rest] = 0.0f;
    return kept;
}

} // namespace velk::morvast::ui
