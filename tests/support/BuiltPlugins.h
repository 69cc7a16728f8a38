#pragma once

#include <memory>
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace velk::test
{

// The built VST3 bundle: the folder three levels above the binary (Bundle.vst3/Contents/<arch>/x.so).
inline juce::File builtVst3Bundle()
{
    return juce::File (VELK_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
}

// Copies the built LV2 bundle into the scratch HOME's ~/.lv2, where LV2 hosts look for bundles; returns the
// copy, or a file that does not exist when the copy failed.
inline juce::File installBuiltLv2Bundle()
{
    const juce::File bundle = juce::File (VELK_LV2_BINARY).getParentDirectory();
    const auto userLv2 = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".lv2");
    const auto copy = userLv2.getChildFile (bundle.getFileName());
    if (! userLv2.createDirectory() || ! bundle.copyDirectoryTo (copy))
        return {};
    return copy;
}

// An instance of the plug-in the format finds in `fileOrId` (a bundle path or an LV2 URI), at 48 kHz and
// 512-sample blocks; null when none is found.
inline std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::AudioPluginFormat& format, const juce::String& fileOrId)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, fileOrId);
    if (found.isEmpty())
        return nullptr;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], 48000.0, 512, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

} // namespace velk::test
