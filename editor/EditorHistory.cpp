// The HISTORY panel as the window makes it: the undo history, its status words on the status line. Its
// key, place and opening and closing are its entry in the docks' registry (EditorDocks.cpp).

#include "editor/VelkMorvastEditor.h"

#include "processor/VelkMorvastProcessor.h"
#include "ui/docks/HistoryPanel.h"

std::unique_ptr<velk::morvast::ui::HistoryPanel> VelkMorvastEditor::makeHistoryPanel()
{
    auto panel = std::make_unique<velk::morvast::ui::HistoryPanel> (proc.getUndoManager());
    using Editor = juce::Component::SafePointer<VelkMorvastEditor>;
    panel->onStatus = [editor = Editor (this)] (const juce::String& text) {
        if (editor != nullptr)
            editor->showStatus (text);
    };
    return panel;
}
