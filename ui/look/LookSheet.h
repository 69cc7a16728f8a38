#pragma once

#include "ui/look/LookAndFeel.h"
#include "ui/look/Skin.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace velk::morvast::ui
{

// Everything the look and feel draws, on one sheet, in the current skin: the five button styles (on, off,
// highlighted, disabled), knobs at 32 and 49 px (bipolar, disabled), both slider origins, a combo box, a
// field, titled panels with and without a tag, a tooltip, the menu background, the icon keys and the skin
// key. For looking at a skin, not for playing.
class LookSheet : public juce::Component
{
public:
    explicit LookSheet (LookAndFeel& lookAndFeel);
    ~LookSheet() override;

    static constexpr int sheetWidth = 980, sheetHeight = 620;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    LookAndFeel& lnf;
    std::vector<std::unique_ptr<juce::Component>> parts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookSheet)
};

// The sheet drawn in one skin at a scale; the current skin is put back afterwards.
juce::Image renderLookSheet (Skin skin, float scale = 1.0f);

// Writes "look-sheet-bench.png" and "look-sheet-velk.png" into the folder (made when missing).
// False when a file could not be written.
bool writeLookSheets (const juce::File& folder);

} // namespace velk::morvast::ui
