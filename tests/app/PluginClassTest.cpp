#include <memory>
#include <gtest/gtest.h>

#include "app/VelkMorvastPlugin.h"
#include "editor/VelkMorvastEditor.h"

// What a host or the standalone application makes through the entry point is the instrument with its
// window; the instrument alone has none.
TEST (PluginClass, TheEntryPointMakesTheInstrumentWithItsWindow)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    ASSERT_NE (dynamic_cast<VelkMorvastProcessor*> (plugin.get()), nullptr);
    EXPECT_EQ (plugin->getName(), "VELK MORVAST");
    EXPECT_TRUE (plugin->hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    auto* window = dynamic_cast<VelkMorvastEditor*> (editor.get());
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getWidth(), 1180);
    EXPECT_EQ (plugin->getActiveEditor(), editor.get());
}
