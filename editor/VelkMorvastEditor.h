#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class VelkMorvastProcessor;

// The instrument's window. For now it shows the processor's status line; the full frame grows around it.
class VelkMorvastEditor : public juce::AudioProcessorEditor
{
public:
    explicit VelkMorvastEditor (VelkMorvastProcessor& processor);
    ~VelkMorvastEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::String getStatusText() const { return status.getText(); }

private:
    VelkMorvastProcessor& processor;
    juce::Label status;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelkMorvastEditor)
};
