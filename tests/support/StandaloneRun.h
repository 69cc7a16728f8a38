#pragma once

#include <algorithm>

#include <juce_graphics/juce_graphics.h>

namespace velk::test
{

// What the tests of the real standalone application share: the window settings it starts with and the
// editor found in a picture of its window.

// Writes the editor's settings file (where the editor reads it under the test's scratch HOME) with a
// scale and a skin; false when it could not be written.
inline bool writeWindowSettings (const char* scale, int skin)
{
    const auto settings = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("Oskelane/VELK MORVAST.settings");
    return settings.getParentDirectory().createDirectory()
        && settings.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"scale\" val=\""
                                     + juce::String (scale) + "\"/>\n  <VALUE name=\"skin\" val=\"" + juce::String (skin)
                                     + "\"/>\n</PROPERTIES>\n");
}

// The bounding box of the pixels of a picture that are exactly `colour` (alpha aside); empty for none.
inline juce::Rectangle<int> areaOf (const juce::Image& image, juce::Colour colour)
{
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (data.getPixelColour (x, y).withAlpha ((juce::uint8) 255) == colour.withAlpha ((juce::uint8) 255))
            {
                left = std::min (left, x);
                top = std::min (top, y);
                right = std::max (right, x);
                bottom = std::max (bottom, y);
            }
    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int> (left, top, right - left + 1, bottom - top + 1);
}

} // namespace velk::test
