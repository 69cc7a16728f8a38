#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace velk::morvast::ui
{

// The clear sheet over the whole window that the knobs' value bubbles and the tooltip live in. A bubble
// on a desktop window of its own shows its clear corners black wherever no compositor blends them;
// inside the window it is painted over what lies beneath, in the look's colours. The window gives the
// layer the design's size and the same scale as its content, so a bubble and a tooltip grow and shrink
// with everything else. The layer takes no clicks. A bubble that arrives loses the framework's drop
// shadow (it would darken what lies around it) and is put above its knob, where the knob's caption is
// not; a tooltip shown here keeps clear of the bubbles.
class BubbleLayer : public juce::Component
{
public:
    BubbleLayer();

    // Where the pointer is, in the layer's coordinates; a test puts it where its press lands.
    std::function<juce::Point<int>()> pointer;

    // The sides of a knob a bubble `bubbleHeight` high may take, for a knob at `knob` in an area: above
    // it when there is room (its caption is under it), else left or right of it.
    static int placementFor (juce::Rectangle<int> knob, int bubbleHeight, juce::Rectangle<int> area);

    // Where a tooltip at `tip`, opened for the pointer at `at`, goes so that it covers none of `bubbles`:
    // where it is when it covers none, else mirrored about the pointer, up or down first, then across,
    // then both, kept inside the area; where it is when every place covers one.
    static juce::Rectangle<int> clearOf (juce::Rectangle<int> tip, juce::Point<int> at,
                                         const juce::Array<juce::Rectangle<int>>& bubbles, juce::Rectangle<int> area);

    void childrenChanged() override;
    void childBoundsChanged (juce::Component*) override;

private:
    juce::Slider* knobOf (const juce::Component& bubble) const;
    void keepTooltipsClear();
    bool moving = false;
};

} // namespace velk::morvast::ui
