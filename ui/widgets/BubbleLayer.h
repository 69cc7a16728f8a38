#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace velk::morvast::ui
{

// The clear sheet over the whole window that the knobs' value bubbles live in. A bubble on a desktop
// window of its own shows its clear corners black wherever no compositor blends them; inside the
// window it is painted over what lies beneath, in the look's colours. The layer takes no clicks, and a
// bubble that arrives loses the framework's drop shadow (it would darken what lies around it) and is
// kept to the pointer's side of the window, away from the middle, where the tooltip never goes: the
// tooltip opens toward the middle, so the two never cover each other.
class BubbleLayer : public juce::Component
{
public:
    BubbleLayer();

    // Where the pointer is, in the layer's coordinates; a test puts it where its press lands.
    std::function<juce::Point<int>()> pointer;

    // The sides of a knob a bubble may take with the pointer at `at` in an area: above or below, and
    // left or right, each on the pointer's side of the middle.
    static int placementFor (juce::Point<int> at, juce::Rectangle<int> area);

    void childrenChanged() override;
};

} // namespace velk::morvast::ui
