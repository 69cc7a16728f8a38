// Every dock's place in the window, written once: how a dock just built is wired and shown, how the
// window follows a dock's going, and which of the docks that share one area is open.

#include "editor/VelkMorvastEditor.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "ui/docks/Dock.h"
#include "ui/docks/HistoryPanel.h"
#include "ui/docks/PadPanel.h"

void VelkMorvastEditor::dockOpened (velk::morvast::ui::Dock& dock, void (VelkMorvastEditor::*toggle)(),
                                    juce::Button* key, bool takesKeyboard)
{
    using Editor = juce::Component::SafePointer<VelkMorvastEditor>;
    using Shown = juce::Component::SafePointer<velk::morvast::ui::Dock>;

    // Neither closes the dock inside its own handlers: the call is posted, and runs only while the editor
    // and this very dock still exist, so a stale close cannot shut a dock opened since.
    dock.onClose = [editor = Editor (this), shown = Shown (&dock), toggle] {
        juce::MessageManager::callAsync ([editor, shown, toggle] {
            if (editor != nullptr && shown != nullptr && editor->holdsDock (*shown))
                (editor.getComponent()->*toggle)();
        });
    };
    dock.onEscape = [editor = Editor (this), shown = Shown (&dock)] {
        juce::MessageManager::callAsync ([editor, shown] {
            if (editor != nullptr && shown != nullptr)
                editor->escape();
        });
    };

    content.addAndMakeVisible (dock);
    if (key != nullptr)
        key->setToggleState (true, juce::dontSendNotification);
    layoutContent();
    if (takesKeyboard && dock.isShowing())   // a window not on screen has no keyboard to give
        dock.grabKeyboardFocus();
}

void VelkMorvastEditor::dockClosed (juce::Button* key)
{
    if (key != nullptr)
        key->setToggleState (false, juce::dontSendNotification);
    layoutContent();
}

bool VelkMorvastEditor::holdsDock (const velk::morvast::ui::Dock& dock) const
{
    const velk::morvast::ui::Dock* open[] { historyPanel.get(), padPanel.get(), randomDock.get(), resetDock.get(),
                                            vaivenDock.get() };
    return std::find (std::begin (open), std::end (open), &dock) != std::end (open);
}

bool VelkMorvastEditor::closeOpenDock (Dock keep)
{
    const std::pair<Dock, bool> open[] { { Dock::random, randomDock != nullptr }, { Dock::reset, resetDock != nullptr },
                                         { Dock::wxyz, padPanel != nullptr }, { Dock::vaiven, vaivenDock != nullptr } };
    for (const auto& [dock, isOpen] : open)
    {
        if (! isOpen || dock == keep)
            continue;
        switch (dock)
        {
            case Dock::random: toggleRandomDock(); break;
            case Dock::reset:  toggleResetPanel(); break;
            case Dock::wxyz:   toggleWxyz(); break;
            default:           toggleVaiven(); break;
        }
        return true;
    }
    return false;
}
