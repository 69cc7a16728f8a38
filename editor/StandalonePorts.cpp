#include "editor/StandalonePorts.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace velk::morvast
{

std::function<void()> standalonePortsDialog (const juce::Component& inside)
{
    // The window itself, found from the editor: the framework's own look-up of the standalone's holder
    // answers only where the plug-in wrapper's settings are compiled in, which this code's are not.
    auto* window = inside.findParentComponentOfClass<juce::StandaloneFilterWindow>();
    if (window == nullptr || window->getPluginHolder() == nullptr)
        return {};
    return [safe = juce::Component::SafePointer<juce::StandaloneFilterWindow> (window)] {
        if (safe != nullptr)
            if (auto* holder = safe->getPluginHolder())
                holder->showAudioSettingsDialog();
    };
}

} // namespace velk::morvast
