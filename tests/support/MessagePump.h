#pragma once

#include <juce_events/juce_events.h>

namespace velk::test
{

// Runs the message loop until `condition` holds or `timeoutMs` has passed; true when it holds. Posted
// calls, pool jobs and the window system's focus all arrive later on a loaded machine: tests wait for
// what they need instead of a fixed time.
template <typename Condition>
bool pumpUntil (Condition condition, int timeoutMs = 20000)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() - start > timeoutMs)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

} // namespace velk::test
