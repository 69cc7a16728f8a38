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

} // namespace velk::morvast
