#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velk::morvast::ui
{

// The header's SKIN key: a square, half filled.
class SkinButton : public juce::Button
{
public:
    explicit SkinButton (const juce::String& name = "skin");

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SkinButton)
};

} // namespace velk::morvast::ui
