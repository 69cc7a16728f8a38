#pragma once

#include <memory>
#include <gtest/gtest.h>

#include "processor/VelkMorvastProcessor.h"
#include "support/ProcessorAccess.h"
#include "sound/FactoryParts.h"

namespace velk::test
{

// A play head that answers whatever the test sets.
struct FakePlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! answers)
            return {};
        return info;
    }

    bool answers = true;
    PositionInfo info;
};

// Makes a processor as a given wrapper would (the wrapper type is read when the processor is built). The
// window's tests make the plug-in, the processor with its window.
template <typename Processor = VelkMorvastProcessor>
std::unique_ptr<Processor> makeProcessor (juce::AudioProcessor::WrapperType wrapper
                                          = juce::AudioProcessor::wrapperType_Standalone)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
    auto p = std::make_unique<Processor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return p;
}

// The processor's own defaults, which tests that start from nothing set up first (a fresh processor holds
// factory program 0): every parameter at its default, the first factory part on every body, an empty
// pattern, and nothing to undo.
inline void loadDefaultScore (VelkMorvastProcessor& p)
{
    for (auto* param : inside (p).params)
        param->setValueNotifyingHost (param->getDefaultValue());
    for (auto& pad : inside (p).score.parts)
        for (auto& body : pad)
            body = velk::morvast::getFactoryParts().front();
    inside (p).score.pattern = {};
    inside (p).scoreChanged();
    p.getUndoManager().clearUndoHistory();
}

// One block of `samples` samples through processBlock, the messages at its first sample positions.
inline void midiBlock (VelkMorvastProcessor& p, std::initializer_list<juce::MidiMessage> messages, int samples = 256)
{
    juce::AudioBuffer<float> buffer (2, samples);
    juce::MidiBuffer midi;
    int at = 0;
    for (const auto& m : messages)
        midi.addEvent (m, at++);
    p.processBlock (buffer, midi);
}

// The state block the processor hands a host.
inline juce::MemoryBlock stateOf (VelkMorvastProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// A controller message on channel 1.
inline juce::MidiMessage cc (int number, int value) { return juce::MidiMessage::controllerEvent (1, number, value); }

// Renders `blocks` blocks of `blockSize` samples and returns the concatenated output.
inline juce::AudioBuffer<float> render (VelkMorvastProcessor& p, int blocks, int blockSize,
                                        juce::MidiBuffer firstBlockMidi = {})
{
    const int channels = p.getTotalNumOutputChannels();
    juce::AudioBuffer<float> all (channels, blocks * blockSize);
    juce::AudioBuffer<float> block (channels, blockSize);
    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 0)
            midi = firstBlockMidi;
        block.clear();
        p.processBlock (block, midi);
        EXPECT_TRUE (midi.isEmpty());
        for (int c = 0; c < channels; ++c)
            all.copyFrom (c, b * blockSize, block, c, 0, blockSize);
    }
    return all;
}

inline float peak (const juce::AudioBuffer<float>& b, int start = 0, int length = -1)
{
    if (length < 0)
        length = b.getNumSamples() - start;
    float m = 0.0f;
    for (int c = 0; c < b.getNumChannels(); ++c)
        m = std::max (m, b.getMagnitude (c, start, length));
    return m;
}

} // namespace velk::test
