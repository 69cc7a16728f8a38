/*
 * Packs a label and the current time into one string for an undo step, and takes them apart again
 * at the separator.
 */
#include "processor/HistoryNames.h"

#include <chrono>

namespace velk::morvast
{

juce::String HistoryNames::name (const juce::String& label)
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = (long long) std::chrono::duration_cast<std::chrono::milliseconds> (now).count();
    return label + juce::String::charToString (separator) + juce::String (ms);
}

juce::String HistoryNames::labelOf (const juce::String& name)
{
    // The first separator ends the label, so a label must not contain one; a name without it is
    // all label.
    const int at = name.indexOfChar (separator);
    const auto label = at < 0 ? name : name.substring (0, at);
    return label.isEmpty() ? juce::String ("CHANGE") : label;
}

juce::String HistoryNames::timeOf (const juce::String& name)
{
    const int at = name.indexOfChar (separator);
    if (at < 0)
        return {};
    // Milliseconds since 1970 pass 2^31 in January 1970: the number is read as 64 bits.
    const auto ms = name.substring (at + 1).getLargeIntValue();
    // Text that does not start with a number reads as 0 and ends here.
    if (ms <= 0)
        return {};
    return juce::Time (ms).formatted ("%H:%M:%S");
}

} // namespace velk::morvast
