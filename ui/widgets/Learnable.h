#pragma once

#include "ui/widgets/PopupClick.h"

#include <functional>
#include <optional>
#include <type_traits>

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
        cut = false;
        if (! popupGesture)
        {
            press.emplace (e);
            T::mouseDown (e);
        }
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (! popupGesture && ! cut)
            T::mouseDrag (e);
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        const bool swallowed = popupGesture || cut;
        popupGesture = cut = false;
        press.reset();
        if (! swallowed)
            T::mouseUp (e);
    }

    // A wheel turn is the control's too; whoever keeps the steps hears each notch before it moves it.
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override
    {
        if (beforeWheel)
            beforeWheel (e);
        T::mouseWheelMove (e, wheel);
    }

    std::function<void (const juce::MouseEvent&)> beforeWheel;

    // Ends a press under way as its release would, so the control ends the change gesture it began,
    // and ignores the rest of it: for a control re-bound to another parameter, or going away, while
    // it is held.
    void cutPress()
    {
        if (! press.has_value() || popupGesture || cut)
            return;
        cut = true;
        const auto e = *press;
        press.reset();
        if constexpr (std::is_base_of_v<juce::Slider, T>)
            T::mouseUp (e);   // a knob's release ends its drag; a key's would click it

    }

private:
    bool popupGesture = false;
    bool cut = false;
    std::optional<juce::MouseEvent> press;
};

} // namespace velk::morvast::ui
