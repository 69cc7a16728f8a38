#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velk::morvast::ui
{

// A header key that draws one of eight small icons instead of text:
// 0 RANDOM (a die), 1 UNDO, 2 REDO, 3 HISTORY (a clock), 4 RESET (a knob turned back), 5 MIDI (a socket),
// 6 a decaying wave, 7 WXYZ (the pad). Any other number draws only the background.
class IconKey : public juce::Button
{
public:
    // The text is both the key's name and its tooltip.
    IconKey (const juce::String& text, int icon);

    int icon = 0;

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    // The icon alone, in the context's current colour, in the 14 x 14 box centred in a key of the given size.
    static void drawIcon (juce::Graphics&, int icon, float width, float height);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconKey)
};

} // namespace velk::morvast::ui
