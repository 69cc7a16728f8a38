#pragma once

#include <juce_core/juce_core.h>

namespace velk::test
{
// An empty folder of that name in the test's scratch HOME (ctest gives every test its own).
inline juce::File scratchFolder (const char* name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (name);
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}
} // namespace velk::test
