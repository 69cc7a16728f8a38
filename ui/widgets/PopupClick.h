#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velk::morvast::ui
{

// A popup-menu click: the right button, or the left button with Ctrl held. Tested explicitly because the
// framework on Linux counts only the right button.
inline bool isPopupClick (const juce::ModifierKeys& mods)
{
    return mods.isRightButtonDown() || (mods.isCtrlDown() && mods.isLeftButtonDown());
}

inline bool isPopupClick (const juce::MouseEvent& e) { return isPopupClick (e.mods); }

} // namespace velk::morvast::ui
