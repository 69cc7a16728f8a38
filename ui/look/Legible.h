#pragma once

#include <juce_graphics/juce_graphics.h>

namespace velk::morvast::ui
{

// WCAG 2 relative luminance of a colour's red, green and blue (alpha ignored).
float luminance (juce::Colour colour);

// WCAG 2 contrast ratio of two colours, 1 .. 21.
float contrast (juce::Colour a, juce::Colour b);

// The text colour, opaque, moved in lightness (keeping its hue) away from the background until its
// contrast ratio with it reaches minRatio; white or black when no lightness does. Single precision.
juce::Colour reachContrast (juce::Colour text, juce::Colour background, float minRatio);

} // namespace velk::morvast::ui
