// The VAIVÉN dock's place in the window: the VAIVÉN key opens and closes it, its CLOSE key closes it
// through a posted call, ESC inside it goes to the window's one ESC ladder, and its choice boxes make
// their picks into steps as the plates' boxes do.

#include "editor/VelkMorvastEditor.h"

#include "ui/docks/PadPanel.h"
#include "processor/VelkMorvastProcessor.h"

void VelkMorvastEditor::installVaiven()
{
    vaivenKey.setEnabled (true);
    vaivenKey.onClick = [this] { toggleVaiven(); };
}

void VelkMorvastEditor::toggleVaiven()
{
    if (vaivenDock != nullptr)
    {
        vaivenDock.reset();
        layoutContent();
        return;
    }

    // HISTORY is a panel, not a dock: it stays open beside this one.
    closeOpenDock (Dock::vaiven);

    vaivenDock = std::make_unique<velk::morvast::ui::VaivenDock> (proc);

    using Editor = juce::Component::SafePointer<VelkMorvastEditor>;
    using Dock = juce::Component::SafePointer<velk::morvast::ui::VaivenDock>;
    vaivenDock->onStatus = [editor = Editor (this)] (const juce::String& text) {
        if (editor != nullptr)
            editor->showStatus (text);
    };
    // Neither closes the dock inside its own handlers: the call is posted, and runs only while the editor
    // and this very dock still exist, so a stale close cannot shut a dock opened since.
    vaivenDock->onClose = [editor = Editor (this), dock = Dock (vaivenDock.get())] {
        juce::MessageManager::callAsync ([editor, dock] {
            if (editor != nullptr && dock != nullptr && editor->vaivenDock.get() == dock.getComponent())
                editor->toggleVaiven();
        });
    };
    vaivenDock->onEscape = [editor = Editor (this), dock = Dock (vaivenDock.get())] {
        juce::MessageManager::callAsync ([editor, dock] {
            if (editor != nullptr && dock != nullptr)
                editor->escape();
        });
    };

    // A pick is its own named step. The window listens after the attachments, so it hears a pick before
    // the attachment writes it (see `choice`).
    for (auto* box : { &vaivenDock->routeBox, &vaivenDock->rateBox, &vaivenDock->shapeBox, &vaivenDock->crossingBox })
    {
        box->onChange = [this, box] { pickLanded (*box); };
        box->addListener (this);
    }

    content.addAndMakeVisible (*vaivenDock);
    layoutContent();
    if (vaivenDock->isShowing())   // a window not on screen has no keyboard to give
        vaivenDock->grabKeyboardFocus();
}
