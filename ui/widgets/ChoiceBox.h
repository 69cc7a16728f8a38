#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/widgets/PopupClick.h"

// A choice box of the plates. A popup click (the right button, or Ctrl with the left one) is the
// editor's, which opens the MIDI learn menu for it: the box then neither opens its own list nor
// changes. It takes no keyboard focus, so no arrow key changes a parameter outside a named step.
namespace velk::morvast::ui
{

class ChoiceBox : public juce::ComboBox
{
public:
    ChoiceBox()
    {
        setWantsKeyboardFocus (false);
        setMouseClickGrabsKeyboardFocus (false);
    }

    // The press decides for the whole gesture, so a drag or release never reaches the box half-way.
    void mouseDown (const juce::MouseEvent& e) override
    {
        popupGesture = velk::morvast::ui::isPopupClick (e);
        if (! popupGesture)
            juce::ComboBox::mouseDown (e);
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (! popupGesture)
            juce::ComboBox::mouseDrag (e);
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        if (! std::exchange (popupGesture, false))
            juce::ComboBox::mouseUp (e);
    }

private:
    bool popupGesture = false;
};

} // namespace velk::morvast::ui
