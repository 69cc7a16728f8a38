#pragma once

#include <vector>

#include <juce_graphics/juce_graphics.h>

namespace velk::morvast::ui
{
// One control of a module plate: what it is, the parameter it stands for, what it says, and where it
// sits on its plate (relative to the plate's top-left corner).
struct PlateControl
{
    enum class Kind { knob, lamp, choice };
    Kind kind = Kind::knob;
    // A pad-following control's parameter slot (it writes that slot of the selected pad), or a global
    // parameter's index.
    int param = 0;
    bool followsPad = false;
    juce::String label;     // a knob's caption, a lamp's text; a choice box has none
    juce::String tooltip;   // a lamp's says, after it, that OFF keeps every setting
    bool bipolar = false;   // a knob lit from its middle
    juce::Rectangle<int> place;
};

// One module plate: the key it is known by, its titled panel's title and area in the 1180 x 760
// design, whether it is tagged with the selected pad, and its controls in the order they are made.
struct PlateRow
{
    juce::String name;
    juce::String title;
    juce::Rectangle<int> area;
    bool padTag = false;
    std::vector<PlateControl> controls;
};

// The module plates, left to right and top to bottom: 02 STRIKER, 03 BODY A, 04 WIRE + BODY B,
// 05 DAMPER, 07 PAD, 08 CASE, 09 PLAY.
const std::vector<PlateRow>& plateTable();
} // namespace velk::morvast::ui
