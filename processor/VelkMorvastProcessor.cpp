#include "processor/VelkMorvastProcessor.h"

#include "pad/PadTemplates.h"
#include "processor/FactoryPresets.h"
#include "processor/ParameterLayout.h"
#include "processor/RandomRolls.h"
#include "sound/ProductFolder.h"

using namespace velk::morvast;

juce::AudioProcessorValueTreeState::ParameterLayout VelkMorvastProcessor::createLayout()
{
    return createParameterLayout();
}

VelkMorvastProcessor::VelkMorvastProcessor()
    : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      // No undo manager for the tree: it would record every flushed parameter change, including those of
      // controllers, automation and the pad, into whatever step is open. Values are recorded by addValuesStep.
      valueTreeState (*this, nullptr, "VELK_MORVAST", createLayout()),
      rolls (std::make_unique<RandomRolls> (*this))
{
    for (int i = 0; i < numParams; ++i)
    {
        const auto& id = getParamSpec (i).id;
        params[(size_t) i] = valueTreeState.getParameter (id);
        rawValues[(size_t) i] = valueTreeState.getRawParameterValue (id);
        jassert (params[(size_t) i] != nullptr && rawValues[(size_t) i] != nullptr);
    }

    vaivenRanges = velk::morvast::ParamRanges (params);

    velk::pad::Engine::Setup setup;
    for (int i = 0; i < output + 1; ++i)
        if (getParamSpec (i).kind == ParamSpec::Float)
        {
            setup.params.push_back (params[(size_t) i]);
            padTargetIndices.push_back (i);
        }
    setup.groupOf = [indices = padTargetIndices] (int position) { return padTargetGroup (indices, position); };
    setup.templates = velk::pad::padTemplates();
    setup.userFile = productFolder().getChildFile ("Pad Templates.xml");
    setup.allowRandom = true;
    setup.idPrefix = "pad";
    setup.undoManager = &undoManager;
    padEngine = std::make_unique<velk::pad::Engine> (valueTreeState, std::move (setup));

    std::vector<juce::RangedAudioParameter*> targets (params.begin(), params.end());
    for (auto* axis : padEngine->axisParams)
        targets.push_back (dynamic_cast<juce::RangedAudioParameter*> (axis));
    auto map = std::make_unique<velk::morvast::MidiMap> (std::move (targets));
    map->loadDefault();
    midiMap = std::move (map);

    // A fresh instance is the factory program it names, INIT, as if it had been picked: with nothing to
    // undo, and a history as empty as a new one (no step name left waiting).
    loadFactoryPreset (0);
    undoManager.clearUndoHistory();
    undoManager.beginNewTransaction();
    values = currentValues();

    stateCourier = velk::morvast::StateCourier::create ([this] (const juce::MemoryBlock& block) { readState (block.getData(), (int) block.getSize()); },
                                               [this] (juce::MemoryBlock& block) { writeState (block); },
                                               stateWaitMs);
    startTimer (publishIntervalMs);
}

VelkMorvastProcessor::~VelkMorvastProcessor()
{
    stateCourier->detach();
    stopTimer();
    // A recording's analysis still running is asked to stop and left to end on its own: it may be stuck
    // in a read that does not return, and it holds nothing of the processor's.
    alive->store (false);
    recordings.stop();
}

void VelkMorvastProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    for (int i = 0; i < numParams; ++i)
        values[(size_t) i] = rawValues[(size_t) i]->load (std::memory_order_relaxed);

    engineA.prepare (sampleRate, samplesPerBlock);
    midiScratch.ensureSize (8192);
    midiPiece.ensureSize (32768);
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
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;
    poll();
}

void VelkMorvastProcessor::windowFrame()
{
    if (isTimerRunning())
        stopTimer();

    // A frame comes every 10 to 17 ms: the poll keeps its own pace, less a little for the frames' jitter.
    const auto now = juce::Time::getMillisecondCounter();
    if ((juce::uint32) (now - lastPoll) + 4u >= (juce::uint32) publishIntervalMs)
        poll();
}

void VelkMorvastProcessor::windowFramesEnd()
{
    if (! isTimerRunning())
        startTimer (publishIntervalMs);
}

void VelkMorvastProcessor::poll()
{
    lastPoll = juce::Time::getMillisecondCounter();

    // Learned controllers move the sound on the audio thread; the host and the editor hear of it here.
    midiMap->publishMoves();

    // A host's automation of the pad's axes arrives on its audio thread, which may not start a timer.
    if (padEngine != nullptr)
        padEngine->wakeIfWaiting();

    if (++ticksSinceMidi >= midiEveryTicks)
    {
        ticksSinceMidi = 0;
        runMidi();
    }
}

void VelkMorvastProcessor::runMidi()
{
    using velk::morvast::MidiMap;
    const auto status = [this] (const juce::String& text) {
        if (onStatus)
            onStatus (text);
    };

    const auto pending = midiMap->takePending();

    if (pending.learnedSlot >= 0)
    {
        soundChanges.note();   // the links are part of the state
        status (MidiMap::learnedStatus (MidiMap::describeTarget (pending.learnedTarget), pending.learnedSlot,
                                        pending.learnSaved)
                + midiMap->takeKeptNote());
    }

    if (pending.program >= 0 && pending.program < getNumPrograms())
    {
        loadFactoryPreset (pending.program);
        status (MidiMap::programStatus (pending.program, score.presetName));
    }

    switch (pending.action)
    {
        case MidiMap::randomRoll:
            rolls->request();
            break;
        case MidiMap::nextPreset:
        case MidiMap::previousPreset:
            loadFactoryPreset (MidiMap::presetAfterAction (score.currentProgram, pending.action, getNumPrograms()));
            status (MidiMap::presetStatus (score.presetName));
            break;
        case MidiMap::nextPad:
        {
            // Moving the selected pad is no undo step.
            score.selectedPad = MidiMap::padAfter (score.selectedPad);
            engineA.selectPad (score.selectedPad);
            engineB.selectPad (score.selectedPad);
            status (MidiMap::padStatus (score.selectedPad));
            break;
        }
        case MidiMap::playStop:
            engineA.toggleClock();
            break;
        case MidiMap::tideOnOff:
            midiMap->toggleTide();
            break;
        default:
            break;
    }
}

void VelkMorvastProcessor::beginStep (const juce::String& transactionName)
{
    rolls->closeOpenDrag();
    undoManager.beginNewTransaction (transactionName);
}

void VelkMorvastProcessor::dropRandomState()
{
    rolls->forget();
}
