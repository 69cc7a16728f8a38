#pragma once

#include "ui/look/LookAndFeel.h"
#include "ui/look/Skin.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdlib>

namespace velk::test
{

// Sets the process-wide skin for one test and puts the old one back.
struct SkinScope
{
    explicit SkinScope (velk::morvast::ui::Skin skin) : previous (velk::morvast::ui::currentSkin())
    {
        velk::morvast::ui::currentSkin() = skin;
    }
    ~SkinScope() { velk::morvast::ui::currentSkin() = previous; }

    int previous;
};

// An opaque image filled with a colour, ready to be drawn on.
inline juce::Image canvas (int w, int h, juce::Colour fill)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    g.fillAll (fill);
    return image;
}

// Colours equal within a small rounding tolerance per channel.
inline bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

inline bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// A colour with an alpha, laid over an opaque base, as the renderer blends it.
inline juce::Colour over (juce::Colour base, juce::Colour top, int alpha)
{
    return base.overlaidWith (top.withAlpha ((juce::uint8) alpha));
}

} // namespace velk::test
