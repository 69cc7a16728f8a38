#pragma once

#include <optional>
#include <utility>

#include <juce_gui_basics/juce_gui_basics.h>

namespace velk::morvast::ui
{
// One tick of a view that repaints only what would look different: what it would show now is compared
// with what the last tick found shown (everything is repainted the first time), the areas a paint since
// then drew differently are added, and each consolidated area is repainted. The view answers
// shownNow() and changedAreas (before, after).
template <typename View, typename Shown>
void repaintChanges (View& view, std::optional<Shown>& lastShown, juce::RectangleList<int>& drawnSinceTick)
{
    auto now = view.shownNow();
    auto areas = std::exchange (drawnSinceTick, {});
    if (lastShown)
        areas.add (view.changedAreas (*lastShown, now));
    else
        areas.add (view.getLocalBounds());
    lastShown = std::move (now);
    areas.consolidate();
    for (const auto& area : areas)
        view.repaint (area);
}
} // namespace velk::morvast::ui
