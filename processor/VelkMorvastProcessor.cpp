#include "processor/VelkMorvastProcessor.h"

#include "editor/VelkMorvastEditor.h"
#include "pad/PadTemplates.h"
#include "processor/FactoryPresets.h"
#include "processor/ParameterLayout.h"
#include "sound/FactoryParts.h"

using namespace velk::morvast;

juce::AudioProcessorValueTreeState::ParameterLayout VelkMorvastProcessor::createLayout()
{
    return createParameterLayout();
}

VelkMorvastProcessor::VelkMorvastProcessor()
    : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      valueTreeState (*this, &undoManager, "VELK_MORVAST", createLayout())
{
    for (int i = 0; i < numParams; ++i)
    {
        const auto& id = getParamSpec (i).id;
        params[(size_t) i] = valueTreeState.getParameter (id);
        rawValues[(size_t) i] = valueTreeState.getRawParameterValue (id);
        jassert (params[(size_t) i] != nullptr && rawValues[(size_t) i] != nullptr);
    }

    values = defaultValues();
    vaivenRanges = velk::vaiven::ParamRanges (params);

    const auto& firstPart = getFactoryParts().front();
    for (auto& pad : held.parts)
        for (auto& body : pad)
            body = firstPart;

    velk::pad::Engine::Setup setup;
    for (int i = 0; i < output + 1; ++i)
        if (getParamSpec (i).kind == ParamSpec::Float)
        {
            setup.params.push_back (params[(size_t) i]);
            padTargetIndices.push_back (i);
        }
    setup.groupOf = [indices = padTargetIndices] (int position) { return padTargetGroup (indices, position); };
    setup.templates = velk::pad::padTemplates();
    setup.userFile = juce::File::getSpecialLocation (juce::File::userMusicDirectory)
                         .getChildFile ("Oskelane").getChildFile ("VELK MORVAST").getChildFile ("Pad Templates.xml");
    setup.allowRandom = true;
    setup.idPrefix = "pad";
    padEngine = std::make_unique<velk::pad::Engine> (valueTreeState, std::move (setup));

    heldChanged();
    startTimer (100);
}

VelkMorvastProcessor::~VelkMorvastProcessor()
{
    stopTimer();
    alive->store (false);
    pool.removeAllJobs (true, 4000);
}

void VelkMorvastProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    for (int i = 0; i < numParams; ++i)
        values[(size_t) i] = rawValues[(size_t) i]->load (std::memory_order_relaxed);

    engineA.prepare (sampleRate, samplesPerBlock);
    midiScratch.ensureSize (8192);
    engineB.prepare (sampleRate, samplesPerBlock);

    const int channels = std::max (2, getTotalNumOutputChannels());
    const int samples = std::max (1, samplesPerBlock);
    if (scratch.getNumChannels() != channels || scratch.getNumSamples() != samples)
        scratch.setSize (channels, samples, false, true, false);

    lastMixValid = false;
    lastMix = 0.0f;
}

bool VelkMorvastProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.outputBuses.isEmpty())
        return false;
    const auto out = layouts.getMainOutputChannelSet();
    return out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo();
}

juce::AudioProcessorEditor* VelkMorvastProcessor::createEditor()
{
    return new VelkMorvastEditor (*this);
}

int VelkMorvastProcessor::getNumPrograms()
{
    return (int) getFactoryPresets().size();
}

const juce::String VelkMorvastProcessor::getProgramName (int index)
{
    const auto& presets = getFactoryPresets();
    if (index < 0 || index >= (int) presets.size())
        return {};
    return presets[(size_t) index].name;
}

void VelkMorvastProcessor::timerCallback()
{
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VelkMorvastProcessor();
}
