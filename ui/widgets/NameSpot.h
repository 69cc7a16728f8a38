#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace velk::morvast::ui
{

// An invisible spot laid over the painted logo: a left click on it asks for the credits page.
class NameSpot : public juce::Component, public juce::SettableTooltipClient
{
public:
    NameSpot();
    ~NameSpot() override;

    // A left release inside the spot, with no popup click, calls `onClick` when set.
    void mouseUp (const juce::MouseEvent&) override;

    std::function<void()> onClick;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NameSpot)
};

} // namespace velk::morvast::ui
