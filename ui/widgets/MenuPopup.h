#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace velk::morvast::ui
{

// Pops a built menu up at a component, asynchronously, and hands the picked id (0 when dismissed) to
// `result` later on the message thread, only while the component still exists. Every menu of the
// window goes through here, so a test can stand in for the pop-up and answer it.
void popUpMenu (juce::PopupMenu menu, juce::Component* anchor, std::function<void (int)> result);
// The same, with the menu placed at an area of the anchor (in its own coordinates) instead of its bounds.
void popUpMenu (juce::PopupMenu menu, juce::Component* anchor, juce::Rectangle<int> area,
                std::function<void (int)> result);
// The same, opening at a point of the anchor (its own coordinates).
void popUpMenu (juce::PopupMenu menu, juce::Component& anchor, juce::Point<int> at, std::function<void (int)> result);

// A submenu of files named as the user named them (no extension): item firstId + i for files[i], for the
// `count` files from `from` on (all when count is negative). The id names an index into the same list the
// result handler keeps, so a pick always means the file that was shown.
juce::PopupMenu fileItems (const juce::Array<juce::File>& files, int firstId, int from = 0, int count = -1);

// The stand-in a test installs: it receives the menu, its anchor and the guarded result handler.
// Empty (the default) shows the framework's pop-up.
using MenuStandIn = std::function<void (const juce::PopupMenu&, juce::Component* anchor, std::function<void (int)> result)>;
MenuStandIn& menuStandIn();

} // namespace velk::morvast::ui
