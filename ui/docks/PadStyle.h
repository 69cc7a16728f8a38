#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace velk::morvast::ui
{

// How the pad panel looks: handed to it by value, so the panel knows nothing of skins. The editor
// fills it from the palette of the current skin; the defaults are a plain dark look. Its frame is the
// one every dock has.
struct PadStyle
{
    juce::String name { "PAD" };
    juce::Colour background { 0xff1b1c1a };
    juce::Colour padFill { 0xff111210 };
    juce::Colour text { 0xffe8e4d8 };
    juce::Colour dimText { 0xff8a877d };
    juce::Colour accent { 0xffd9a441 };
    juce::Colour line { 0xff3a3a36 };
    std::function<juce::Font (float height)> font;

    juce::Font makeFont (float height) const { return font ? font (height) : juce::Font (height); }
};

} // namespace velk::morvast::ui
