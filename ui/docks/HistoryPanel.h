#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "processor/HistoryNames.h"
#include "ui/docks/Dock.h"

namespace velk::morvast::ui
{

// The HISTORY panel: the undo history as a column of named, timed steps (the redoable ones on top,
// the current state marked NOW, the undoable ones below, OPENED at the bottom); a click jumps to any
// of them. The steps' names follow ::velk::morvast::HistoryNames.
class HistoryPanel : public Dock,
                     public juce::ListBoxModel,
                     private juce::Timer
{
public:
    explicit HistoryPanel (juce::UndoManager& manager);
    ~HistoryPanel() override;

    std::function<void (const juce::String&)> onStatus; // what a jump did

    // Re-reads the history; when it changed, updates the rows and keeps the NOW row in view.
    void reload();
    // Scrolls the list just far enough that the whole NOW row shows.
    void showNow();

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

    // The row's label as shown ("NOW   " before the current one) and its time text.
    juce::String rowLabel (int row) const;
    juce::String rowTime (int row) const;
    int nowRow() const { return forward.size(); }

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::UndoManager& manager;
    juce::ListBox list;
    juce::StringArray back;      // undoable, newest first
    juce::StringArray forward;   // redoable, the next redo first

private:
    void timerCallback() override { reload(); }
    juce::String nameAt (int row) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HistoryPanel)
};

} // namespace velk::morvast::ui
