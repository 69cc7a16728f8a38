#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace velk::morvast
{

// The framework reads its X connection only when the connection's socket becomes readable. Xlib calls
// it makes outside that reading can take waiting events off the socket into Xlib's queue, where nothing
// looks for them until more arrives:
// a fast drag of the window's resize corner stops short, its last moves and its release held until the
// pointer moves again. While a mouse button is held on the window, this sends the window an empty
// message through a connection of its own at every frame: its arrival makes the socket readable, and the
// framework then takes everything queued. Does nothing where there is no X display.
class HeldEventsWake final : private juce::Timer, private juce::MouseListener
{
public:
    explicit HeldEventsWake (juce::Component& window);
    ~HeldEventsWake() override;

private:
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void timerCallback() override;

    struct Connection;
    juce::Component& window;
    std::unique_ptr<Connection> connection;
    bool pressed = false;
    int upTicks = 0;
};

} // namespace velk::morvast
