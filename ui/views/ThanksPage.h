#pragma once

#include <functional>
#include <span>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/views/ThanksEntries.h"

namespace velk::morvast::ui
{

// The credits page, drawn over the whole window in its own fixed colours whatever the skin: a title,
// a line naming the product, the lead credit, groups of credits, and a closing credit fading in one
// after another over a dark ground with a slowly drifting glow. A click or RETURN, ESC or SPACE closes
// it; the wheel and the arrow and page keys scroll it when it is taller than the window.
class ThanksPage : public juce::Component, public juce::Timer
{
public:
    enum Style
    {
        credit = 1,    // a credited name
        detail = 2,    // a line of smaller explanatory text
        heading = 3,   // the title and the group headings
        packed = 4     // a name packed into a row, lit under the pointer
    };

    struct Item
    {
        juce::String text;
        juce::Font font;
        juce::Rectangle<float> area;   // unscrolled page coordinates
        Style style = credit;
        float order = 0.0f;            // place in the fade-in sequence
    };

    ThanksPage();
    ~ThanksPage() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void timerCallback() override;
    // However the page is hidden, its fade and glow stop with it.
    void visibilityChanged() override;

    // Shows the page over the whole of `host` (made its child the first time), from the start of the fade.
    void showOver (juce::Component& host);
    // Lays `table` out for a page of this size, shrinking the names until it fits or they reach size 11.
    void build (float width, float height);
    // How far a line of this fade-in order has come in, 0 to 1, `elapsed` seconds after the show: each
    // line starts 18 ms after the one before and takes 0.6 s.
    static float fade (float elapsed, float order);
    // The interface's default typeface at `height`, plain, with this extra kerning.
    static juce::Font engraved (float height, float kerning);
    // The footer's hint (how to close and scroll the page): its colour once faded in, and its face.
    static juce::Colour hintColour();
    static juce::Font hintFont();

    std::function<void()> onClose;
    juce::String product { "VELK MORVAST" };
    std::span<const ThanksEntry> table { entries };
    std::vector<Item> items;
    float scroll = 0.0f;
    float elapsed = 0.0f;
    float contentHeight = 0.0f;
    int hovered = -1;

private:
    float maxScroll() const;
    void scrollTo (float value);
    void close();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThanksPage)
};

} // namespace velk::morvast::ui
