#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace velk::morvast
{

// The 294 host parameters: the 290 of the table in table order, then the pad axes X, Y, Z, W.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// Skew that puts `centre` at the middle of a control's travel; 1 when the centre is not strictly inside.
float skewForCentre (float min, float max, float centre);

// Submenu name of a pad target: the table indices of the pad's eligible parameters, in list order.
juce::String padTargetGroup (const std::vector<int>& tableIndices, int position);

} // namespace velk::morvast
