#include "ui/widgets/MenuPopup.h"

namespace velk::morvast::ui
{

MenuStandIn& menuStandIn()
{
    static MenuStandIn standIn;   // message thread only
    return standIn;
}

void popUpMenu (juce::PopupMenu menu, juce::Component* anchor, juce::Rectangle<int> area,
                std::function<void (int)> result)
{
    // A SafePointer reads null both for a deleted anchor and for none given, so hadAnchor keeps
    // menus opened without an anchor answering.
    auto guarded = [safe = juce::Component::SafePointer<juce::Component> (anchor), hadAnchor = anchor != nullptr,
                    result = std::move (result)] (int id) {
        if ((hadAnchor && safe == nullptr) || ! result)
            return;
        result (id);
    };
    if (auto& standIn = menuStandIn())
    {
        standIn (menu, anchor, std::move (guarded));
        return;
    }
    auto options = juce::PopupMenu::Options();
    if (anchor != nullptr)
        options = options.withTargetComponent (anchor);   // the menu takes the anchor's scale
    if (anchor != nullptr && ! area.isEmpty())
        options = options.withTargetScreenArea (anchor->localAreaToGlobal (area));
    menu.showMenuAsync (options, std::move (guarded));
}

void popUpMenu (juce::PopupMenu menu, juce::Component* anchor, std::function<void (int)> result)
{
    popUpMenu (std::move (menu), anchor, juce::Rectangle<int>(), std::move (result));
}

void popUpMenu (juce::PopupMenu menu, juce::Component& anchor, juce::Point<int> at, std::function<void (int)> result)
{
    // One pixel wide and high, because an empty area would be ignored.
    popUpMenu (std::move (menu), &anchor, juce::Rectangle<int> (at.x, at.y, 1, 1), std::move (result));
}

juce::PopupMenu fileItems (const juce::Array<juce::File>& files, int firstId, int from, int count)
{
    const int end = count < 0 ? files.size() : juce::jmin (files.size(), from + count);
    juce::PopupMenu menu;
    // Ids follow the full list, not the page: firstId 100, from 10 gives 110 first.
    for (int j = juce::jmax (0, from); j < end; ++j)
        menu.addItem (firstId + j, files[j].getFileNameWithoutExtension());
    return menu;
}

} // namespace velk::morvast::ui
