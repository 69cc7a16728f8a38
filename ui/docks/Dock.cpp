/*
 * Gives a dock its CLOSE key wiring, its ESC handling and its painted frame. Closing is handed to
 * callbacks that are read at the moment of the press, so an owner may set them after construction.
 */
#include "ui/docks/Dock.h"

#include <utility>

#include "ui/look/LookAndFeel.h"

namespace velk::morvast::ui
{

Dock::Dock (juce::String t, juce::uint8 alpha) : title (std::move (t)), groundAlpha (alpha)
{
    closeKey.onClick = [this] {
        if (onClose)
            onClose();
    };
}

bool Dock::keyPressed (const juce::KeyPress& key)
{
    // Raw modifier flags also hold mouse button bits; the mask keeps a held button from blocking
    // ESC.
    constexpr int modifiers = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier
                              | juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier;
    if (key.getKeyCode() != juce::KeyPress::escapeKey || (key.getModifiers().getRawFlags() & modifiers) != 0)
        return false;
    // ESC is the window's when it listens: it decides what closes first (a pending MIDI learn, a dock).
    if (onEscape)
        onEscape();
    else if (onClose)
        onClose();
    // ESC counts as handled even with neither callback set, so it goes no further up.
    return true;
}

void Dock::paintFrame (juce::Graphics& g, juce::Colour ground) const
{
    const auto r = getLocalBounds().toFloat();
    g.setColour (ground.withAlpha (groundAlpha));
    g.fillRoundedRectangle (r, 3.0f);
    if (auto* look = dynamic_cast<velk::morvast::ui::LookAndFeel*> (&getLookAndFeel()))
        look->drawPanel (g, r, 3.0f, title);
}

} // namespace velk::morvast::ui
