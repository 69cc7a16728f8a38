#include "app/HeldEventsWake.h"

// Last: Xlib's macros would clash with the framework's names.
#include <X11/Xlib.h>

namespace velk::morvast
{

struct HeldEventsWake::Connection
{
    Display* display = XOpenDisplay (nullptr);
    Atom wake = display != nullptr ? XInternAtom (display, "VELK_MORVAST_WAKE", False) : 0;

    ~Connection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }
};

HeldEventsWake::HeldEventsWake (juce::Component& w) : window (w), connection (std::make_unique<Connection>())
{
    if (connection->display != nullptr)
        window.addMouseListener (this, true);
}

HeldEventsWake::~HeldEventsWake()
{
    stopTimer();
    window.removeMouseListener (this);
}

void HeldEventsWake::mouseDown (const juce::MouseEvent&)
{
    pressed = true;
    upTicks = 0;
    startTimerHz (60);
}

void HeldEventsWake::mouseUp (const juce::MouseEvent&)
{
    pressed = false;
}

void HeldEventsWake::timerCallback()
{
    // The framework's button state comes from the server, which knows the button is up long before a
    // held release is taken: it only ends the wakes once it has said so for half a second (a press whose
    // release went to another window, a menu opened by the press, never comes back here).
    upTicks = juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown() ? 0 : upTicks + 1;
    auto* peer = window.getPeer();
    if (peer == nullptr || ! pressed || upTicks > 30)
    {
        stopTimer();
        return;
    }

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = (Window) peer->getNativeHandle();
    event.xclient.message_type = connection->wake;
    event.xclient.format = 32;
    XSendEvent (connection->display, event.xclient.window, False, NoEventMask, &event);
    XFlush (connection->display);
}

} // namespace velk::morvast
