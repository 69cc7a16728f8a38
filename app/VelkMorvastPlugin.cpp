/*
 * Makes the plug-in and its editor, both handed to the caller to own.
 */
#include "app/VelkMorvastPlugin.h"

#include "editor/VelkMorvastEditor.h"

juce::AudioProcessorEditor* VelkMorvastPlugin::createEditor()
{
    return new VelkMorvastEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VelkMorvastPlugin();
}
