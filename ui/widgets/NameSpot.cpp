#include "ui/widgets/NameSpot.h"

#include "ui/widgets/PopupClick.h"

namespace velk::morvast::ui
{

NameSpot::NameSpot()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

NameSpot::~NameSpot() = default;

void NameSpot::mouseUp (const juce::MouseEvent& e)
{
    // A right click or Ctrl+click belongs to the editor's menus; a press dragged off the spot is let go.
    if (velk::morvast::ui::isPopupClick (e) || ! e.mods.isLeftButtonDown())
        return;
    if (! getLocalBounds().contains (e.getPosition()))
        return;
    if (onClick)
        onClick();
}

} // namespace velk::morvast::ui
