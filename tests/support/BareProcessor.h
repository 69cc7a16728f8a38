#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/ParameterLayout.h"

namespace velk::test
{

// An audio processor that does nothing, for tests that need a host for a value-tree state.
struct BareProcessor : juce::AudioProcessor
{
    BareProcessor() = default;
    explicit BareProcessor (const BusesProperties& buses) : AudioProcessor (buses) {}

    const juce::String getName() const override { return "bare"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// A bare processor owning a value-tree state built from the instrument's real parameter layout.
struct LayoutHost : BareProcessor
{
    explicit LayoutHost (juce::UndoManager* undo = nullptr)
        : state (*this, undo, "VELK_MORVAST", morvast::createParameterLayout()) {}

    juce::AudioProcessorValueTreeState state;
};

} // namespace velk::test
