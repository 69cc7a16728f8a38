#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace velk::morvast::ui
{

// The clear sheet over the whole window that the knobs' value bubbles and the tooltip live in. A bubble
// on a desktop window of its own shows its clear corners black wherever no compositor blends them;
// inside the window it is painted over what lies beneath, in the look's colours. The window gives the
// sheet the design's size and scale, so a bubble and a tooltip grow with the window as the controls
// do. The layer takes no clicks, and a bubble that arrives loses the framework's drop shadow (it would
// darken what lies around it) and stands beside its knob, or above it in the upper half of the window;
// never below it, where the knob's caption is written and where the tooltip opens in the upper half.
class BubbleLayer : public juce::Component
{
public:
    BubbleLayer();

    // Where the pointer is, in the layer's coordinates; a test puts it where its press lands.
    std::function<juce::Point<int>()> pointer;

    // The sides of a knob a bubble may take with the pointer at `at` in an area: left or right (the
    // wider room wins), and above when the pointer is in the upper half (in the lower half the tooltip
    // opens above it; below is the knob's caption).
    static int placementFor (juce::Point<int> at, juce::Rectangle<int> area);

    void childrenChanged() override;
};

} // namespace velk::morvast::ui
