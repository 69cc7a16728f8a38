// The HISTORY panel's place in the window: the HISTORY key opens and closes it, its CLOSE key closes it
// through a posted call, and ESC inside it goes to the window's one ESC ladder.

#include "editor/VelkMorvastEditor.h"

#include "editor/StandalonePorts.h"
#include "processor/VelkMorvastProcessor.h"
#include "ui/docks/HistoryPanel.h"

void VelkMorvastEditor::installHistoryAndMidi()
{
    historyKey.setEnabled (true);
    historyKey.setClickingTogglesState (false);
    historyKey.onClick = [this] { toggleHistory(); };
    midiKey.setEnabled (true);
    midiKey.onClick = [this] { showMidiLinks(); };
    openPorts = velk::morvast::standalonePortsDialog();
}

void VelkMorvastEditor::toggleHistory()
{
    if (historyPanel != nullptr)
    {
        historyPanel.reset();
        historyKey.setToggleState (false, juce::dontSendNotification);
        layoutContent();
        return;
    }

    historyPanel = std::make_unique<velk::morvast::ui::HistoryPanel> (proc.getUndoManager());
    using Panel = juce::Component::SafePointer<velk::morvast::ui::HistoryPanel>;
    using Editor = juce::Component::SafePointer<VelkMorvastEditor>;

    // Neither closes the panel inside its own handlers: the call is posted, and runs only while the
    // editor and this very panel still exist.
    historyPanel->onClose = [editor = Editor (this), panel = Panel (historyPanel.get())] {
        juce::MessageManager::callAsync ([editor, panel] {
            if (editor != nullptr && panel != nullptr && editor->historyPanel.get() == panel.getComponent())
                editor->toggleHistory();
        });
    };
    historyPanel->onEscape = [editor = Editor (this), panel = Panel (historyPanel.get())] {
        juce::MessageManager::callAsync ([editor, panel] {
            if (editor != nullptr && panel != nullptr)
                editor->escape();
        });
    };
    historyPanel->onStatus = [editor = Editor (this)] (const juce::String& text) {
        if (editor != nullptr)
            editor->showStatus (text);
    };
    content.addAndMakeVisible (*historyPanel);
    historyKey.setToggleState (true, juce::dontSendNotification);
    layoutContent();
}
