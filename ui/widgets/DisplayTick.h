#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace velk::morvast::ui
{
// A periodic tick for a component that rides its window's display refresh: the window system already
// wakes the message thread for every frame, so a tick taken from those frames costs no wake-up of its
// own, and an open window at rest costs what the framework's window costs. Frames come faster than the
// tick (60 Hz on most displays, 100 Hz where the display reports no rate); the tick runs on the first
// frame at least one period, less a small slack, after the last, so it keeps its period on a 60 Hz
// display instead of slipping to every third frame.
//
// Where no frames come (not on screen yet, or a platform that stops them), a timer stands in at the
// tick's own period. While frames come, that timer only watches, a few times a second, that they still
// do, and takes over when they stop.
class DisplayTick : private juce::Timer
{
public:
    struct Calls
    {
        std::function<void()> tick;           // once per period
        std::function<void()> frame;          // on every display frame (optional)
        std::function<void()> framesStopped;  // the timer took over from the display (optional)
    };

    DisplayTick (juce::Component& owner, int periodMs, Calls calls);
    ~DisplayTick() override;

    // Whether the display's frames drive the tick now.
    bool drivenByDisplay() const { return byDisplay; }

    static constexpr int watchMs = 250;   // how often the idle stand-in looks for stopped frames
    static constexpr int slackMs = 4;     // frames come at a period's jitter

private:
    void onFrame();
    void timerCallback() override;

    const int periodMs;
    Calls calls;
    bool byDisplay = false;
    juce::uint32 lastTick = 0;
    juce::uint32 lastFrame = 0;
    juce::VBlankAttachment frames;

    JUCE_DECLARE_NON_COPYABLE (DisplayTick)
};
} // namespace velk::morvast::ui
