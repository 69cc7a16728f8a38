#pragma once

#include <functional>

namespace juce
{
class Component;
}

namespace velk::morvast
{

// The standalone application's audio and MIDI device dialog: a function that opens the dialog of the
// standalone window `inside` sits in, or an empty one when it sits in none (a plug-in host, a test
// program, an editor not yet placed in its window).
std::function<void()> standalonePortsDialog (const juce::Component& inside);

// Gives the title bar of the standalone window `inside` sits in the height it has at `scale` (the
// framework's 26 px at 100 %), and grows or shrinks the window by the difference, so what it holds
// keeps its size. `hold` hears true before the window changes and false after. Nothing for a window
// with the system's own title bar, or outside the standalone's window.
void fitStandaloneTitleBar (juce::Component& inside, float scale, const std::function<void (bool)>& hold);

} // namespace velk::morvast
