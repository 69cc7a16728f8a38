#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velk::morvast::ui
{

// Views and docks that make their own undo steps mark themselves, so the editor's pointer gestures
// leave their presses alone: a view whose own area makes steps (the bench, the kit, the VAIVÉN strip)
// marks itself alone; a panel whose every child makes steps (the drawer, the RANDOM and RESET docks)
// marks itself with its children.
enum class OwnSteps
{
    itself,
    withChildren
};

inline void markOwnSteps (juce::Component& c, OwnSteps how)
{
    c.getProperties().set ("ownSteps", how == OwnSteps::itself ? "itself" : "withChildren");
}

// True when a press on `c` belongs to a component that makes its own steps.
inline bool makesOwnSteps (const juce::Component* c)
{
    if (c == nullptr)
        return false;
    if (c->getProperties().contains ("ownSteps"))
        return true;
    for (auto* p = c->getParentComponent(); p != nullptr; p = p->getParentComponent())
        if (p->getProperties()["ownSteps"].toString() == "withChildren")
            return true;
    return false;
}

} // namespace velk::morvast::ui
