/*
 * Paints a 13 x 13 outlined square centred in the button, its left half filled, reading the
 * palette at each paint so a repaint picks up the current skin's colours.
 */
#include "ui/widgets/SkinButton.h"

#include "ui/look/Skin.h"

namespace velk::morvast::ui
{

SkinButton::SkinButton (const juce::String& name)
    : juce::Button (name)
{
}

void SkinButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto& p = currentPalette();
    g.setColour (highlighted ? p.text : p.dimText);
    const juce::Rectangle<float> square (((float) getWidth() - 13.0f) / 2.0f, ((float) getHeight() - 13.0f) / 2.0f,
                                         13.0f, 13.0f);
    g.drawRect (square, 1.2f);
    g.fillRect (square.withWidth (6.5f));
}

} // namespace velk::morvast::ui
