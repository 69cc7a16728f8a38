#pragma once

#include <map>

#include <juce_audio_processors/juce_audio_processors.h>

namespace velk::test
{

// Counts the change gestures a processor's parameters open and close, and notes a gesture begun twice
// or ended without a beginning: hosts record automation between the two, so both must balance.
struct GestureCounter : juce::AudioProcessorListener
{
    std::map<int, int> open;
    int begun = 0;
    bool doubleBegin = false, endWithoutBegin = false;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        ++begun;
        doubleBegin = doubleBegin || open[index] > 0;
        ++open[index];
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        endWithoutBegin = endWithoutBegin || open[index] <= 0;
        --open[index];
    }
    int openCount() const
    {
        int n = 0;
        for (const auto& [index, count] : open)
            n += count;
        return n;
    }
};

} // namespace velk::test
