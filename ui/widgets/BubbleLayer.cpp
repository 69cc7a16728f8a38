#include "ui/widgets/BubbleLayer.h"

namespace velk::morvast::ui
{

BubbleLayer::BubbleLayer()
{
    setInterceptsMouseClicks (false, false);
    pointer = [this] { return getMouseXYRelative(); };
}

int BubbleLayer::placementFor (juce::Point<int> at, juce::Rectangle<int> area)
{
    const auto middle = area.getCentre();
    return (at.y > middle.y ? juce::BubbleComponent::below : juce::BubbleComponent::above)
           | (at.x > middle.x ? juce::BubbleComponent::right : juce::BubbleComponent::left);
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
            bubble->setAllowedPlacement (placementFor (pointer ? pointer() : juce::Point<int>(), getLocalBounds()));
        }
}

} // namespace velk::morvast::ui
