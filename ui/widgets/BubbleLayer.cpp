#include "ui/widgets/BubbleLayer.h"

namespace velk::morvast::ui
{
namespace
{
// The framework puts a slider's bubble this far from its knob, with the body this far inside it.
constexpr int bubbleMargin = 15;

juce::Slider* sliderShowing (juce::Component& in, const juce::Component& bubble)
{
    if (auto* slider = dynamic_cast<juce::Slider*> (&in); slider != nullptr && slider->getCurrentPopupDisplay() == &bubble)
        return slider;
    for (auto* child : in.getChildren())
        if (auto* found = sliderShowing (*child, bubble))
            return found;
    return nullptr;
}
} // namespace

BubbleLayer::BubbleLayer()
{
    setInterceptsMouseClicks (false, false);
    pointer = [this] { return getMouseXYRelative(); };
}

int BubbleLayer::placementFor (juce::Rectangle<int> knob, int bubbleHeight, juce::Rectangle<int> area)
{
    if (knob.getY() - area.getY() >= bubbleHeight)
        return juce::BubbleComponent::above;
    return juce::BubbleComponent::left | juce::BubbleComponent::right;
}

juce::Rectangle<int> BubbleLayer::clearOf (juce::Rectangle<int> tip, juce::Point<int> at,
                                           const juce::Array<juce::Rectangle<int>>& bubbles, juce::Rectangle<int> area)
{
    auto covers = [&] (juce::Rectangle<int> r) {
        for (const auto& b : bubbles)
            if (r.intersects (b))
                return true;
        return false;
    };
    if (! covers (tip))
        return tip;
    const auto down = tip.withY (2 * at.y - tip.getBottom());
    const auto across = tip.withX (2 * at.x - tip.getRight());
    const auto both = down.withX (across.getX());
    for (auto r : { down, across, both })
        if (const auto inside = r.constrainedWithin (area); ! covers (inside))
            return inside;
    return tip;
}

juce::Slider* BubbleLayer::knobOf (const juce::Component& bubble) const
{
    auto* window = getParentComponent();
    return window != nullptr ? sliderShowing (*window, bubble) : nullptr;
}

void BubbleLayer::childrenChanged()
{
    // A slider adds its bubble here before placing it for the first time, so the sides given now are
    // those it is placed by; a bubble already shown keeps the sides it was given.
    for (auto* child : getChildren())
        if (auto* bubble = dynamic_cast<juce::BubbleComponent*> (child);
            bubble != nullptr && ! bubble->getProperties().contains ("placed"))
        {
            bubble->getProperties().set ("placed", true);
            bubble->setComponentEffect (nullptr);
            auto* knob = knobOf (*bubble);
            const auto at = knob != nullptr ? getLocalArea (knob, knob->getLocalBounds())
                                            : juce::Rectangle<int> (1, 1).withPosition (pointer ? pointer() : juce::Point<int>());
            // The height the framework gives a bubble: its text's line and a half, and the margin
            // around the body on both sides.
            const int height = knob != nullptr
                                   ? (int) (knob->getLookAndFeel().getSliderPopupFont (*knob).getHeight() * 1.6f) + 2 * bubbleMargin
                                   : 0;
            bubble->setAllowedPlacement (placementFor (at, height, getLocalBounds()));
        }
    keepTooltipsClear();
}

void BubbleLayer::childBoundsChanged (juce::Component*)
{
    // A tooltip places itself toward the middle of the layer, where a bubble may be (both open for the
    // knob under the pointer): it moves off it here, before it is shown.
    keepTooltipsClear();
}

void BubbleLayer::keepTooltipsClear()
{
    if (moving)
        return;
    juce::Array<juce::Rectangle<int>> bubbles;
    for (auto* child : getChildren())
        if (dynamic_cast<juce::BubbleComponent*> (child) != nullptr)
            bubbles.add (child->getBounds().reduced (bubbleMargin / 3));
    if (bubbles.isEmpty())
        return;
    const juce::ScopedValueSetter<bool> guard (moving, true);
    for (auto* child : getChildren())
        if (auto* tip = dynamic_cast<juce::TooltipWindow*> (child); tip != nullptr)
            tip->setBounds (clearOf (tip->getBounds(), pointer ? pointer() : juce::Point<int>(), bubbles, getLocalBounds()));
}

} // namespace velk::morvast::ui
