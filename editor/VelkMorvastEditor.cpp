/*
 * Paints a title on a flat background above a status label, whose text arrives through a callback
 * set on the processor.
 */
#include "editor/VelkMorvastEditor.h"

#include "processor/VelkMorvastProcessor.h"

VelkMorvastEditor::VelkMorvastEditor (VelkMorvastProcessor& p)
    : AudioProcessorEditor (p), processor (p)
{
    status.setJustificationType (juce::Justification::centredLeft);
    status.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (status);

    // The SafePointer becomes null once the editor is deleted, so a late call does nothing.
    processor.onStatus = [safe = juce::Component::SafePointer<VelkMorvastEditor> (this)] (const juce::String& text) {
        if (safe != nullptr)
            safe->status.setText (text, juce::dontSendNotification);
    };
    // Calls resized() at once, giving the label its first bounds.
    setSize (1180, 760);
}

VelkMorvastEditor::~VelkMorvastEditor()
{
    processor.onStatus = nullptr;
}

void VelkMorvastEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff17181a));
    g.setColour (juce::Colours::white);
    g.setFont (28.0f);
    g.drawText ("VELK MORVAST", getLocalBounds().withTrimmedBottom (40), juce::Justification::centred);
}

void VelkMorvastEditor::resized()
{
    // At 1180 x 760 the label gets x 12, y 732, 1156 x 24.
    status.setBounds (getLocalBounds().removeFromBottom (32).reduced (12, 4));
}
