/*
 * Shows an undo manager's history as list rows and turns a click into a run of undo or redo calls.
 * A timer calls reload, which compares the manager's descriptions with the cached arrays back and
 * forward and touches the list when they differ. Row count, labels, times and painting read those
 * arrays and not the manager, so a jump ends with its own reload to bring them level.
 */
#include "ui/docks/HistoryPanel.h"
#include "sound/UpperCase.h"

#include "ui/look/LookAndFeel.h"
#include "ui/look/Skin.h"

namespace velk::morvast::ui
{

namespace
{
juce::Font lookFont (juce::Component& c, float h)
{
    if (auto* look = dynamic_cast<velk::morvast::ui::LookAndFeel*> (&c.getLookAndFeel()))
        return look->font (h);
    return juce::Font (h);
}
} // namespace

HistoryPanel::HistoryPanel (juce::UndoManager& m) : Dock ("HISTORY", 0xF5), manager (m)
{
    list.setModel (this);
    list.setRowHeight (24);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (list);
    setWantsKeyboardFocus (true);

    closeKey.getProperties().set ("style", "pill");
    closeKey.setTooltip ("Close HISTORY (ESC)");
    closeKey.setWantsKeyboardFocus (false);
    addAndMakeVisible (closeKey);

    reload();
    startTimer (200);
}

HistoryPanel::~HistoryPanel()
{
    stopTimer();
    // The list's model is this panel itself, so the link is cut before the list member is
    // destroyed.
    list.setModel (nullptr);
}

void HistoryPanel::reload()
{
    const auto newBack = manager.getUndoDescriptions();
    const auto newForward = manager.getRedoDescriptions();
    if (newBack == back && newForward == forward)
        return;
    // The arrays are replaced before updateContent, which asks getNumRows for the new count. The
    // repaint is needed as well: one undo moves an entry from back to forward and leaves the row
    // count the same, while the labels and the NOW row change.
    back = newBack;
    forward = newForward;
    list.updateContent();
    showNow();
    list.repaint();
}

// The list's own scrolling works from the rows it last laid out, which are stale (none at all before
// the panel has a size): the view is placed from the NOW row's own position instead, and only once
// there is a height to place it in.
void HistoryPanel::showNow()
{
    auto& view = *list.getViewport();
    const int rowHeight = list.getRowHeight();
    const int visible = view.getMaximumVisibleHeight();
    if (visible <= 0 || rowHeight <= 0)
        return;
    // With three redoable steps and 24-pixel rows NOW starts at 72. In a view 60 high standing at
    // 0 its bottom, 96, lies below the edge, so the view moves to 96 - 60 = 36.
    const int top = nowRow() * rowHeight;
    const int y = view.getViewPositionY();
    if (top < y)
        view.setViewPosition (view.getViewPositionX(), top);
    else if (top + rowHeight > y + visible)
        view.setViewPosition (view.getViewPositionX(), std::max (0, top + rowHeight - visible));
}

int HistoryPanel::getNumRows()
{
    // The extra row is OPENED, the state before the first undoable step. Two redoable and three
    // undoable steps make six rows: 0 and 1 are redoable, 2 is NOW, 5 is OPENED.
    return forward.size() + back.size() + 1;
}

juce::String HistoryPanel::nameAt (int row) const
{
    const int f = forward.size();
    // The array is read backwards so that the next redo stands right above NOW: with three
    // entries, row 2 shows forward[0] and row 0 shows forward[2].
    if (row < f)
        return forward[f - 1 - row];
    // NOW carries the name of the newest undoable step, back[0]. The OPENED row would index one
    // past the end, so both callers sort it out first.
    return back[row - f];
}

juce::String HistoryPanel::rowLabel (int row) const
{
    const int f = forward.size(), b = back.size();
    if (row < 0 || row > f + b)
        return {};
    // With nothing to undo, NOW and OPENED are the same row and the label reads "NOW   OPENED".
    const auto label = row == f + b ? juce::String ("OPENED") : upperCase (HistoryNames::labelOf (nameAt (row)));
    return row == f ? "NOW   " + label : label;
}

juce::String HistoryPanel::rowTime (int row) const
{
    const int f = forward.size(), b = back.size();
    if (row < 0 || row >= f + b)
        return {};
    return HistoryNames::timeOf (nameAt (row));
}

void HistoryPanel::paintListBoxItem (int row, juce::Graphics& g, int w, int h, bool)
{
    const auto& P = currentPalette();
    const int f = forward.size();
    if (row < 0 || row >= getNumRows())
        return;
    const bool now = row == f;
    const bool ahead = row < f;

    if (now)
    {
        g.setColour (P.accent.withAlpha ((juce::uint8) (P.light ? 0x29 : 0x38)));
        g.fillRoundedRectangle (juce::Rectangle<float> (2.0f, 1.0f, (float) w - 4.0f, (float) h - 2.0f), 3.0f);
        g.setColour (P.accent);
        g.fillRect (juce::Rectangle<float> (2.0f, 5.0f, 2.0f, (float) h - 10.0f));
    }

    const auto aheadColour = disabledTextOnPanel();
    g.setColour (now ? P.text : ahead ? aheadColour : P.text.withAlpha ((juce::uint8) 0xCC));
    g.setFont (lookFont (*this, 13.5f));
    // The label ends 76 pixels before the right edge, which leaves room for the time; a longer
    // name is cut with an ellipsis.
    g.drawText (rowLabel (row), juce::Rectangle<int> (12, 1, w - 88, h - 2), juce::Justification::centredLeft, true);

    const auto time = rowTime (row);
    if (time.isNotEmpty())
    {
        g.setColour (ahead ? aheadColour : dimTextOnPanel());
        g.setFont (lookFont (*this, 12.0f));
        g.drawText (time, juce::Rectangle<int> (10, 1, w - 20, h - 2), juce::Justification::centredRight, false);
    }
}

void HistoryPanel::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    // The count is fixed before the history moves. With two redoable steps, a click on row 0 makes
    // two redos, and a click on row 4 two undos. The clicked row's state becomes the current one;
    // NOW itself matches neither branch and reports nothing.
    const int f = forward.size();
    juce::String said;
    auto steps = [] (int n) { return juce::String (n) + (n == 1 ? " STEP" : " STEPS"); };
    if (row < f)
    {
        for (int i = 0; i < f - row; ++i)
            manager.redo();
        said = "REDO  |  FORWARD " + steps (f - row);
    }
    else if (row > f && row < getNumRows())
    {
        for (int i = 0; i < row - f; ++i)
            manager.undo();
        said = "UNDO  |  BACK " + steps (row - f);
    }
    reload();
    if (said.isNotEmpty() && onStatus)
        onStatus (said);
}

void HistoryPanel::paint (juce::Graphics& g)
{
    paintFrame (g, currentPalette().background);
    g.setColour (dimTextOnPanel());
    g.setFont (lookFont (*this, 12.0f));
    g.drawText ("CLICK A STEP TO GO THERE", juce::Rectangle<int> (16, getHeight() - 36, getWidth() - 120, 24),
                juce::Justification::centredLeft, true);
}

void HistoryPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    // The list ends 44 pixels above the bottom and the CLOSE key starts at 36, so 8 pixels stay
    // between them.
    list.setBounds (12, 40, std::max (0, w - 24), std::max (0, h - 84));
    closeKey.setBounds (w - 92, h - 36, 76, 24);
    // Runs after the list has its new bounds, because a change of height can push the NOW row out
    // of view.
    showNow();
}

} // namespace velk::morvast::ui
