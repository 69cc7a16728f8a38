#include "app/LostDisplay.h"

#include <juce_events/juce_events.h>

// Last: Xlib's macros would clash with the framework's names.
#include <X11/Xlib.h>

namespace velk::morvast
{
namespace
{
std::function<void()> keeper;                 // message thread only
XIOErrorHandler framework = nullptr;
bool keeping = false;

int onLostDisplay (Display* display)
{
    // Once: what `keep` does must not touch the display, but if it did, the second broken call lands
    // here again and goes straight on to the end.
    if (keeper != nullptr && ! keeping && juce::MessageManager::existsAndIsCurrentThread())
    {
        keeping = true;
        keeper();
    }
    return framework != nullptr ? framework (display) : 0;
}
} // namespace

void keepOnLostDisplay (std::function<void()> keep)
{
    keeper = std::move (keep);
    if (auto previous = XSetIOErrorHandler (onLostDisplay); previous != onLostDisplay)
        framework = previous;
}

} // namespace velk::morvast
