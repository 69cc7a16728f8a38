#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "sound/Part.h"

namespace velk::morvast::ui
{

// The parts drawer: every part that can go on a body, the factory parts under their category headers,
// then the user's own under "MY PARTS". A click auditions a part, a double click or RETURN puts it on
// the drawer's body; the part on that body now is marked. Each part row shows two gauges, BRIGHT and
// LONG, worked out from its modes. The rows hold copies of the parts, so a pick plays the part as it
// was read. The user's part files are read on a thread of the drawer's own, once per reload: a few
// thousand of them take seconds, and the window stays live while MY PARTS fills.
class DrawerView : public juce::Component,
                   public juce::SettableTooltipClient,
                   public juce::ListBoxModel,
                   private juce::AsyncUpdater
{
public:
    struct Row
    {
        bool header = false;
        juce::String text;
        NamedPart part;
    };

    DrawerView();
    ~DrawerView() override;

    std::function<void (const NamedPart&)> onPick;
    std::function<void (const NamedPart&)> onOpen;
    std::function<juce::String()> getCurrentName;
    std::vector<Row> rows;
    juce::ListBox list;

    // Rebuilds the rows from the factory list at once; the given part files follow under MY PARTS in
    // their order as they are read. Unreadable ones are left out, and the MY PARTS header says how
    // many were skipped. A reload under way is dropped.
    void reload (const juce::Array<juce::File>& files);
    // Part files of the last reload that could not be read, so far.
    int skippedFiles() const { return skipped; }
    // True while part files of the last reload are still being read.
    bool isLoading() const { return loader != nullptr; }
    // Waits until every file of the last reload is read, and lists them.
    void finishLoading();
    // How one part file is read, on the reading thread; replaceable, so tests can watch and hold it.
    std::function<bool (const juce::File&, NamedPart&)> readPart;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int lastRowSelected) override;
    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;
    // While the list has the keyboard (TAB puts it there), the drawer is outlined in the skin's text colour.
    void paintOverChildren (juce::Graphics&) override;
    void focusOfChildComponentChanged (FocusChangeType) override;
    void resized() override;

    // A gauge's mark offset along its 34-px track: 0 below 0, 34 above 1, and 0 for a value that is
    // not a number.
    static int gaugeOffset (double value);
    // BRIGHT and LONG of a part's modes (0 .. 1 over their ranges, unclamped); both 0 without modes.
    static double brightness (const Part&);
    static double length (const Part&);

private:
    struct Loader;
    std::unique_ptr<Loader> loader;
    int skipped = 0;

    const Row* partRow (int row) const;
    // Lists the parts read so far; once every file is read, the drop hint when none was a part.
    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrawerView)
};

} // namespace velk::morvast::ui
