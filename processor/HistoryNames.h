#pragma once

#include <juce_core/juce_core.h>

namespace velk::morvast
{

// The one naming scheme of undo steps: the processor names its steps with it, the HISTORY panel reads
// the label and the time back out.
struct HistoryNames
{
    static constexpr juce::juce_wchar separator = 31;   // the unit separator

    // label + U+001F + milliseconds since 1970 in decimal, so two steps with one label never share a name.
    static juce::String name (const juce::String& label);

    // The label back out of a name; "CHANGE" when it is empty.
    static juce::String labelOf (const juce::String& name);

    // The name's time as local "%H:%M:%S"; empty when the number after the separator is not above 0.
    static juce::String timeOf (const juce::String& name);
};

} // namespace velk::morvast
