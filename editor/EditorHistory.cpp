// The HISTORY panel's place in the window: the HISTORY key opens and closes it, its CLOSE key closes it
// through a posted call, and ESC inside it goes to the window's one ESC ladder.

#include "editor/VelkMorvastEditor.h"

#include "processor/VelkMorvastProcessor.h"
#include "ui/docks/HistoryPanel.h"

void VelkMorvastEditor::installHistoryAndMidi()
{
    header.historyKey.setEnabled (true);
    header.historyKey.setClickingTogglesState (false);
    header.historyKey.onClick = [this] { toggleHistory(); };
    header.midiKey.setEnabled (true);
    header.midiKey.onClick = [this] { showMidiLinks(); };
}

void VelkMorvastEditor::toggleHistory()
{
    if (historyPanel != nullptr)
    {
        historyPanel.reset();
        dockClosed (&header.historyKey);
        return;
    }

    historyPanel = std::make_unique<velk::morvast::ui::HistoryPanel> (proc.getUndoManager());
    using Editor = juce::Component::SafePointer<VelkMorvastEditor>;
    historyPanel->onStatus = [editor = Editor (this)] (const juce::String& text) {
        if (editor != nullptr)
            editor->showStatus (text);
    };
    // A panel beside the docks: the keyboard stays where it was.
    dockOpened (*historyPanel, &VelkMorvastEditor::toggleHistory, &header.historyKey, false);
}
