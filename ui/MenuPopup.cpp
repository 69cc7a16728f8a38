#include "ui/MenuPopup.h"

namespace velk::morvast::ui
{

MenuStandIn& menuStandIn()
{
    static MenuStandIn standIn;   // message thread only
    return standIn;
}

namespace
{
void popUp (juce::PopupMenu menu, juce::Component* anchor, const juce::Point<int>* at, std::function<void (int)> result)
{
    popUpMenu (std::move (menu), anchor, {}, std::move (result));
}

void popUpMenu (juce::PopupMenu menu, juce::Component* anchor, juce::Rectangle<int> area,
                std::function<void (int)> result)
{
    // The menu can outlive its anchor. A null safe pointer alone can't tell a deleted anchor from
    // one never given, so hadAnchor records which it was; menus without an anchor still deliver
    // their result.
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
    // An empty area falls back to the anchor's own bounds.
    if (anchor != nullptr && ! area.isEmpty())
        options = options.withTargetScreenArea (anchor->localAreaToGlobal (area));
    else if (anchor != nullptr)
        options = options.withTargetComponent (anchor);
    if (anchor != nullptr && at != nullptr)
    {
        const auto screen = anchor->localPointToGlobal (*at);
        options = options.withTargetScreenArea ({ screen.x, screen.y, 1, 1 });
    }
    menu.showMenuAsync (options, std::move (guarded));
}
} // namespace

void popUpMenu (juce::PopupMenu menu, juce::Component* anchor, std::function<void (int)> result)
{
    popUp (std::move (menu), anchor, nullptr, std::move (result));
}

void popUpMenu (juce::PopupMenu menu, juce::Component& anchor, juce::Point<int> at, std::function<void (int)> result)
{
    popUp (std::move (menu), &anchor, &at, std::move (result));
}

} // namespace velk::morvast::ui
