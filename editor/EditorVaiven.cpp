// The VAIVÉN dock's place in the window: the VAIVÉN key opens and closes it, its CLOSE key closes it
// through a posted call, ESC inside it goes to the window's one ESC ladder, and its choice boxes make
// their picks into steps as the plates' boxes do.

#include "editor/VelkMorvastEditor.h"

#include "ui/docks/PadPanel.h"
#include "processor/VelkMorvastProcessor.h"

void VelkMorvastEditor::installVaiven()
{
    header.vaivenKey.setEnabled (true);
    header.vaivenKey.onClick = [this] { toggleVaiven(); };
}

void VelkMorvastEditor::toggleVaiven()
{
    if (vaivenDock != nullptr)
    {
        vaivenDock.reset();
        dockClosed (nullptr);   // the VAIVÉN key tells whether VAIVÉN plays, not whether its dock is open
        return;
    }

    // HISTORY is a panel, not a dock: it stays open beside this one.
    closeOpenDock (Dock::vaiven);

    vaivenDock = std::make_unique<velk::morvast::ui::VaivenDock> (proc);

    using Editor = juce::Component::SafePointer<VelkMorvastEditor>;
    vaivenDock->onStatus = [editor = Editor (this)] (const juce::String& text) {
        if (editor != nullptr)
            editor->showStatus (text);
    };

    // A pick is its own named step. The window listens after the attachments, so it hears a pick before
    // the attachment writes it (see `choice`).
    for (auto* box : { &vaivenDock->routeBox, &vaivenDock->rateBox, &vaivenDock->shapeBox, &vaivenDock->crossingBox })
    {
        box->onChange = [this, box] { pickLanded (*box); };
        box->addListener (this);
    }

    dockOpened (*vaivenDock, &VelkMorvastEditor::toggleVaiven, nullptr, true);
}
