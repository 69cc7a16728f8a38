// The VAIVÉN dock as the window makes it: its status words on the status line, and its choice boxes
// making their picks into steps as the plates' boxes do. Its key, place and opening and closing are its
// entry in the docks' registry (EditorDocks.cpp).

#include "editor/VelkMorvastEditor.h"

#include "ui/docks/PadPanel.h"
#include "processor/VelkMorvastProcessor.h"

std::unique_ptr<velk::morvast::ui::VaivenDock> VelkMorvastEditor::makeVaivenDock()
{
    auto dock = std::make_unique<velk::morvast::ui::VaivenDock> (proc);

    using Editor = juce::Component::SafePointer<VelkMorvastEditor>;
    dock->onStatus = [editor = Editor (this)] (const juce::String& text) {
        if (editor != nullptr)
            editor->showStatus (text);
    };

    // A pick is its own named step. The window listens after the attachments, so it hears a pick before
    // the attachment writes it (see `choice`).
    for (auto* box : { &dock->routeBox, &dock->rateBox, &dock->shapeBox, &dock->crossingBox })
    {
        box->onChange = [this, box] { pickLanded (*box); };
        box->addListener (this);
    }
    return dock;
}
