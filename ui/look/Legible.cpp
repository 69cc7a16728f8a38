/*
 * Measures how readable one colour is on another and, where that falls short, searches for a
 * lighter or darker version that is readable enough. Channels are made linear, weighted into a
 * luminance, and two luminances make the ratio that the search tests.
 */
#include "ui/look/Legible.h"

#include <algorithm>
#include <cmath>

namespace velk::morvast::ui
{

namespace
{
float linear (juce::uint8 byte)
{
    const float c = (float) byte / 255.0f;
    return c <= 0.03928f ? c / 12.92f : std::pow ((c + 0.055f) / 1.055f, 2.4f);
}
} // namespace

float luminance (juce::Colour colour)
{
    return 0.2126f * linear (colour.getRed()) + 0.7152f * linear (colour.getGreen())
           + 0.0722f * linear (colour.getBlue());
}

float contrast (juce::Colour a, juce::Colour b)
{
    // Ordering the two makes the ratio the same either way round, and the 0.05 keeps black from
    // dividing by zero.
    const float ya = luminance (a), yb = luminance (b);
    return (std::max (ya, yb) + 0.05f) / (std::min (ya, yb) + 0.05f);
}

juce::Colour reachContrast (juce::Colour text, juce::Colour background, float minRatio)
{
    const auto opaque = text.withAlpha ((juce::uint8) 0xff);
    if (contrast (opaque, background) >= minRatio)
        return opaque;

    // Hue from the framework, saturation as hue-saturation-brightness gives it, lightness as HSL does.
    const float hue = opaque.getHue();
    const auto hi = std::max ({ opaque.getRed(), opaque.getGreen(), opaque.getBlue() });
    const auto lo = std::min ({ opaque.getRed(), opaque.getGreen(), opaque.getBlue() });
    const float saturation = hi == 0 ? 0.0f : (float) (hi - lo) / (float) hi;
    const float start = opaque.getLightness();
    // Near 0.18 white and black contrast equally with the background, so this picks the direction
    // with more room.
    const bool darkBackground = luminance (background) < 0.18f;

    // Small steps from the starting lightness, so the first candidate to pass is the one that
    // changes the colour least.
    for (int i = 1; i <= 100; ++i)
    {
        const float step = (float) i / 100.0f;
        const float lightness = darkBackground ? start + (1.0f - start) * step : start * (1.0f - step);
        const auto candidate = juce::Colour::fromHSL (hue, saturation, lightness, 1.0f);
        if (contrast (candidate, background) >= minRatio)
            return candidate;
    }
    return darkBackground ? juce::Colours::white : juce::Colours::black;
}

} // namespace velk::morvast::ui
