#include "editor/StandalonePorts.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace velk::morvast
{

std::function<void()> standalonePortsDialog()
{
    if (juce::StandalonePluginHolder::getInstance() == nullptr)
        return {};
    return [] {
        if (auto* holder = juce::StandalonePluginHolder::getInstance())
            holder->showAudioSettingsDialog();
    };
}

} // namespace velk::morvast
