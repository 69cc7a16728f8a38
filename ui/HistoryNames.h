#pragma once

#include <juce_core/juce_core.h>

namespace velk::morvast::ui
{

// The one naming scheme of undo steps: a short label plus the wall-clock time,
// so that two steps with the same label never share a name.
struct HistoryPanel
{
    static constexpr juce::juce_wchar separator = 31;   // the unit separator

    // label + U+001F + milliseconds since 1970 in decimal.
    static juce::String name (const juce::String& label);

    // The label back out of a name; "CHANGE" when it is empty.
    static juce::String labelOf (const juce::String& name);
};

} // namespace velk::morvast::ui
