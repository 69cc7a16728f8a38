#include "processor/VaivenRanges.h"

namespace velk::morvast
{

ParamRanges::ParamRanges (std::span<juce::RangedAudioParameter* const, morvast::numParams> parameters)
{
    for (int i = 0; i < morvast::numParams; ++i)
    {
        const auto* parameter = parameters[(size_t) i];
        jassert (parameter != nullptr);
        if (parameter == nullptr)
            continue;

        const auto& range = parameter->getNormalisableRange();
        jassert (! range.symmetricSkew); // no parameter of the layout skews about its middle

        auto& r = ranges[(size_t) i];
        r.start = range.start;
        r.end = range.end;
        r.whole = range.interval > 0.0f;
        // Switches snap by their range's interval, counts and choices by rounding to the nearest.
        r.halfUp = dynamic_cast<const juce::AudioParameterBool*> (parameter) != nullptr;
        // Whole-number parameters convert linearly through their own functions; their skew is never used.
        r.skew = r.whole ? 1.0f : range.skew;
        r.defaultValue = parameter->convertFrom0to1 (parameter->getDefaultValue());
    }
}

} // namespace velk::morvast
