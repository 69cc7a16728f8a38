#pragma once

#include "processor/VelkMorvastProcessor.h"

// The plug-in as hosts and the standalone application make it: the instrument with its window. The
// instrument's floor lies below the window's and knows nothing of it; this class alone knows both, so the
// instrument links and runs without a window or a display.
class VelkMorvastPlugin final : public VelkMorvastProcessor
{
public:
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
};

// The plug-in wrappers' entry point: a new VelkMorvastPlugin.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();
