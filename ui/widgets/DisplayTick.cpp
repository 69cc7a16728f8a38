/*
 * Runs one tick callback from two sources that hand over to each other: onFrame() takes it from
 * display frames, while timerCallback() either produces it or only watches, as byDisplay says;
 * both record the last tick in lastTick.
 */
#include "ui/widgets/DisplayTick.h"

namespace velk::morvast::ui
{
DisplayTick::DisplayTick (juce::Component& owner, int period, Calls c)
    : periodMs (period), calls (std::move (c)), frames (&owner, [this] { onFrame(); })
{
    startTimer (periodMs);
}

DisplayTick::~DisplayTick()
{
    stopTimer();
}

void DisplayTick::onFrame()
{
    const auto now = juce::Time::getMillisecondCounter();
    lastFrame = now;
    if (! byDisplay)
    {
        byDisplay = true;
        startTimer (watchMs);
    }

    if (calls.frame)
        calls.frame();

    // Unsigned subtraction stays right when the counter wraps. A 33 ms period ticks from 29 ms on.
    if ((juce::uint32) (now - lastTick) + (juce::uint32) slackMs >= (juce::uint32) periodMs)
    {
        lastTick = now;
        calls.tick();
    }
}

void DisplayTick::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounter();
    if (byDisplay)
    {
        // Frames came within the watch: the display still drives.
        if ((juce::uint32) (now - lastFrame) < (juce::uint32) watchMs)
            return;
        byDisplay = false;
        startTimer (periodMs);
        if (calls.framesStopped)
            calls.framesStopped();
    }
    lastTick = now;
    calls.tick();
}
} // namespace velk::morvast::ui
