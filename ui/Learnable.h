#pragma once

#include "ui/PopupClick.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace velk::morvast::ui
{

// A control that leaves popup clicks to whoever listens to it (the editor's MIDI menu): a gesture that
// begins with a right click or Ctrl+left click does nothing of the control's own, so the menu never also
// turns the knob or flips the switch. Every other gesture is the control's, from press to release, so a
// change gesture it begins is always ended.
template <typename T>
class Learnable : public T
{
public:
    using T::T;

    void mouseDown (const juce::MouseEvent& e) override
    {
        popupGesture = isPopupClick (e);
        if (! popupGesture)
            T::mouseDown (e);
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (! popupGesture)
            T::mouseDrag (e);
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        const bool swallowed = popupGesture;
        popupGesture = false;
        if (! swallowed)
            T::mouseUp (e);
    }

private:
    bool popupGesture = false;
};

} // namespace velk::morvast::ui
