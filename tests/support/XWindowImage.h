#pragma once

#include <initializer_list>
#include <vector>

#include <juce_graphics/juce_graphics.h>

namespace velk::test
{

// The X server the tests run on, seen from outside the framework: windows are native handles as
// `ComponentPeer::getNativeHandle` or Xlib give them, points and bounds are in root (screen) pixels.

// What the X server shows of a window, read back as an image; invalid when there is no display or no
// such window.
juce::Image grabWindow (unsigned long window);

// The viewable top-level window with this name, or 0.
unsigned long findWindow (const char* name);

// The viewable windows directly under the root, in stacking order.
std::vector<unsigned long> topLevelWindows();

// Where a window lies on the screen.
juce::Rectangle<int> screenBounds (unsigned long window);

// Moves a window to a point of the screen (there is no window manager to ask).
void moveWindow (unsigned long window, juce::Point<int> to);

// True when the X server takes synthetic input (the XTEST extension).
bool canFakeInput();

// A left click at a screen point through XTEST, as a user's hand would give it, then the pointer
// moves on to `rest`.
void fakeClick (juce::Point<int> at, juce::Point<int> rest);

// A drag with the left button through XTEST: pressed at `from`, moved in `steps` steps `pauseMs` apart,
// let go at `to`.
void fakeDrag (juce::Point<int> from, juce::Point<int> to, int steps = 8, int pauseMs = 30);

// Keys through XTEST, as on the keyboard: each named by its X key symbol ("space", "3", "Escape",
// "Control_L"), pressed in order and let go in reverse, so the first ones are held while the last is
// struck ({ "Control_L", "z" } is Ctrl-Z).
void fakeKeys (std::initializer_list<const char*> keys);

// True when a window manager runs on the display (it names its check window on the root).
bool windowManagerRuns();

// The window that has the X server's keyboard focus (0 for none; the root window when the focus fell
// back to it), or 0 without a display.
unsigned long inputFocus();

// Writes a picture as PNG into the folder named by VELK_SCREENSHOTS; nothing when it names none.
void saveScreenshot (const juce::Image& image, const juce::String& fileName);

} // namespace velk::test
