#pragma once

#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/widgets/MenuPopup.h"

namespace velk::test
{

// One row of a built menu, as the user would see it.
struct MenuRow
{
    int id = 0;
    juce::String text;
    bool enabled = true, ticked = false, header = false, separator = false, submenu = false;
};

// The rows of a menu, in order; a submenu's own rows follow its title row when `into` is set.
inline std::vector<MenuRow> rowsOf (const juce::PopupMenu& menu, bool into = false)
{
    std::vector<MenuRow> rows;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        rows.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked, item.isSectionHeader,
                          item.isSeparator, item.subMenu != nullptr });
        if (into && item.subMenu != nullptr)
            for (const auto& r : rowsOf (*item.subMenu, true))
                rows.push_back (r);
    }
    return rows;
}

inline const MenuRow* rowWithId (const std::vector<MenuRow>& rows, int id)
{
    for (const auto& r : rows)
        if (r.id == id && ! r.header && ! r.separator)
            return &r;
    return nullptr;
}

// Stands in for every pop-up of the window while it lives: menus are kept, not shown, and a test
// answers one through its guarded handler.
struct MenuCatcher
{
    struct Shown
    {
        juce::PopupMenu menu;
        juce::Component* anchor = nullptr;
        std::function<void (int)> answer;
    };

    MenuCatcher()
    {
        velk::morvast::ui::menuStandIn() = [this] (const juce::PopupMenu& m, juce::Component* a, std::function<void (int)> r) {
            shown.push_back ({ m, a, std::move (r) });
        };
    }
    ~MenuCatcher() { velk::morvast::ui::menuStandIn() = nullptr; }

    std::vector<MenuRow> lastRows() const { return shown.empty() ? std::vector<MenuRow>() : rowsOf (shown.back().menu, true); }
    juce::String lastHeader() const
    {
        for (const auto& r : lastRows())
            if (r.header)
                return r.text;
        return {};
    }

    std::vector<Shown> shown;
};

} // namespace velk::test
