#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace velk::morvast::ui
{

// What a section of the window may ask of the window around it: the status line, the one menu route
// (so every menu shows the same way and a test can answer it), and the window's own steps that reach
// past the section (choosing the pad rebinds every plate; a pad switch is one named undo step).
struct WindowSeams
{
    std::function<void (const juce::String& text)> showStatus;
    // A built menu, anchored to a component, its picked id (0 when nothing) handed to the handler.
    std::function<void (juce::PopupMenu, juce::Component* target, std::function<void (int)> handler)> showMenu;
    // The same, opening at a point of `target` (its own coordinates).
    std::function<void (juce::PopupMenu, juce::Component& target, juce::Point<int> at, std::function<void (int)> handler)>
        showMenuAt;
    // A file dialog: title, where it starts, wildcard patterns, save or open; `done` hears the file (none
    // when cancelled). Empty when the window has none.
    std::function<void (const juce::String& title, const juce::File& start, const juce::String& patterns, bool save,
                        std::function<void (juce::File)> done)> chooseFile;
    std::function<void (int pad)> selectPad;
    // Flips one of a pad's switches (by its slot) as an undo step of its own.
    std::function<void (int pad, int slot)> togglePadSwitch;
};

} // namespace velk::morvast::ui
