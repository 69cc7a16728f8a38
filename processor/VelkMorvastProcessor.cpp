#include "processor/VelkMorvastProcessor.h"

VelkMorvastProcessor::VelkMorvastProcessor()
    : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

VelkMorvastProcessor::~VelkMorvastProcessor() = default;

void VelkMorvastProcessor::prepareToPlay (double, int) {}

void VelkMorvastProcessor::releaseResources() {}

bool VelkMorvastProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (! layouts.inputBuses.isEmpty() && ! layouts.getMainInputChannelSet().isDisabled())
        return false;
    const auto out = layouts.getMainOutputChannelSet();
    return out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo();
}

void VelkMorvastProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
    midi.clear();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VelkMorvastProcessor();
}
