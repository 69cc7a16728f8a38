#pragma once

#include "processor/VelkMorvastProcessor.h"

// The one way tests look inside the processor or set up what no user operation reaches (a score written
// directly, a failing recording analyser, the engines' queues): `inside (p).score.pattern
// = ...`, and the internal steps a test drives on its own (`inside (p).runMidi()`). Whatever a named
// operation of the processor reads or does, a test does through that operation instead, as the window does.
struct VelkMorvastProcessor::TestAccess
{
    explicit TestAccess (VelkMorvastProcessor& p)
        : processor (p), onStatus (p.onStatus), params (p.params), values (p.values), engineA (p.engineA),
          score (p.score), stepDragStart (p.stepDragStart), ferry (p.ferry),
          vaivenShownPosition (p.vaivenShownPosition), engineB (p.engineB), scratch (p.scratch),
          lastMix (p.lastMix), lastMixValid (p.lastMixValid), midiOutChannel (p.midiOutChannel),
          midiThru (p.midiThru), padEngine (p.padEngine), recordings (p.recordings),
          analyseRecording (p.analyseRecording), alive (p.alive), analysing (p.analysing),
          recordingsPending (p.recordingsPending), stateCourier (p.stateCourier)
    {
    }

    // The internal steps, each on its own.
    void scoreChanged() { processor.scoreChanged(); }
    void putShores (const Shores& newShores) { processor.putShores (newShores); }
    juce::ValueTree makeStateTree() { return processor.makeStateTree(); }
    void readScoreTree (const juce::ValueTree& tree) { processor.readScoreTree (tree); }
    void readState (const void* data, int sizeInBytes) { processor.readState (data, sizeInBytes); }
    void filterMidi (juce::MidiBuffer& midi) { processor.filterMidi (midi); }
    velk::morvast::Transport readTransport (int numSamples = 0) { return processor.readTransport (numSamples); }
    void runMidi() { processor.runMidi(); }

    VelkMorvastProcessor& processor;
    std::function<void (const juce::String&)>& onStatus;
    std::array<juce::RangedAudioParameter*, velk::morvast::numParams>& params;
    velk::morvast::ParamValues& values;
    velk::morvast::Engine& engineA;
    Score& score;
    std::optional<Score>& stepDragStart;
    velk::morvast::Ferry& ferry;
    std::atomic<float>& vaivenShownPosition;
    velk::morvast::Engine& engineB;
    juce::AudioBuffer<float>& scratch;
    float& lastMix;
    bool& lastMixValid;
    std::atomic<int>& midiOutChannel;
    std::atomic<bool>& midiThru;
    std::unique_ptr<velk::pad::Engine>& padEngine;
    velk::morvast::BackgroundWork& recordings;
    std::function<bool (const juce::File&, velk::morvast::Part&, juce::String&, const std::function<bool()>&)>&
        analyseRecording;
    std::shared_ptr<std::atomic<bool>>& alive;
    std::atomic<bool>& analysing;
    int& recordingsPending;
    std::shared_ptr<velk::morvast::StateCourier>& stateCourier;
};

inline VelkMorvastProcessor::TestAccess inside (VelkMorvastProcessor& p) { return VelkMorvastProcessor::TestAccess { p }; }
