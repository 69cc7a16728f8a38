#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace velk::morvast::ui
{

// What every dock of the window shares: the frame it stands in, its CLOSE key and ESC. A dock never
// closes itself: CLOSE asks its owner through onClose, and ESC without modifiers goes to onEscape (the
// window's one ESC ladder, which decides what closes first), or to onClose when no ladder is set. Each
// dock styles, places and adds its CLOSE key among its own keys, and paints its frame first.
class Dock : public juce::Component
{
public:
    // The title the frame carries, and how much of the window shows through the dock's ground.
    Dock (juce::String title, juce::uint8 groundAlpha);

    std::function<void()> onClose;    // the CLOSE key
    std::function<void()> onEscape;   // ESC without modifiers while the dock has the keyboard

    bool keyPressed (const juce::KeyPress&) override;

    juce::TextButton closeKey { "CLOSE" };

protected:
    // The dock's ground in the colour given, then the look's panel with the title over it.
    void paintFrame (juce::Graphics&, juce::Colour ground) const;

private:
    juce::String title;
    juce::uint8 groundAlpha;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Dock)
};

} // namespace velk::morvast::ui
