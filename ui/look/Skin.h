#pragma once

#include <juce_graphics/juce_graphics.h>

namespace velk::morvast::ui
{

// The two colour skins. The underlying type is fixed, so any stored number is a defined value:
// everything that is not `bench` draws as VELK.
enum Skin : int
{
    velk = 0,
    bench = 1
};

// Twelve opaque colours and two flags: all a skin is.
struct Palette
{
    juce::Colour background;   // window background, the editor's fill
    juce::Colour panel;        // titled panels and alert windows; dim text is made legible against it
    juce::Colour outline;      // 1 px outlines of panels and fields
    juce::Colour well;         // dark fill of fields, menus, tooltips and text editors; text on bright marks
    juce::Colour button;       // buttons; highlighted fields
    juce::Colour shade;        // a mid shade
    juce::Colour edge;         // text editors' outline, knob ticks, the pad panel's lines
    juce::Colour dimText;      // secondary text: headers, hints, captions
    juce::Colour text;         // main text, focused outlines, menu highlight
    juce::Colour accent;       // lit lamps, the current row, marks that call for attention
    juce::Colour accent2;      // the second accent (pitch marks)
    juce::Colour warning;      // warnings
    bool light = false;        // a light palette: painters darken where a dark one brightens
    bool displayHeadings = false; // headings use the display typeface
};

// The process-wide current skin (message thread only). Starts as BENCH.
int& currentSkin();

// The palette of a skin: BENCH for `bench`, VELK for any other value. Built once, never changed.
const Palette& getPalette (Skin skin);

// The palette of the current skin.
inline const Palette& currentPalette() { return getPalette (static_cast<Skin> (currentSkin())); }

// The secondary-text colours painters ask for on every paint, worked out once per skin:
// dim text made legible on the panel at ratio 5 ...
juce::Colour dimTextOnPanel (Skin skin);
inline juce::Colour dimTextOnPanel() { return dimTextOnPanel (static_cast<Skin> (currentSkin())); }

// ... and the text of a disabled control: dim text blended 35 % toward the panel, legible at ratio 3.
juce::Colour disabledTextOnPanel (Skin skin);
inline juce::Colour disabledTextOnPanel() { return disabledTextOnPanel (static_cast<Skin> (currentSkin())); }

} // namespace velk::morvast::ui
