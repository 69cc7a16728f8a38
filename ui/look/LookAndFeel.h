#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velk::morvast::ui
{

// The interface's drawn character: flat fields, five button styles (chosen by the button's "style"
// property: "pill", "tab", "preset", "icon", "lamp"), tick-mark knobs ("bipolar" lights them from the
// middle), a hairline slider, dark menus and tooltips, titled panels, and three fonts on two embedded
// typefaces. Every colour is taken from the current skin's palette when something is drawn.
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel();
    ~LookAndFeel() override;

    // Saira Condensed at max(14, h), kerning 0.06.
    juce::Font font (float h) const;
    // Syncopate Bold at max(0.72 h, 8.658009), kerning 0.2, when the palette asks for display headings;
    // otherwise font (h < 16 ? 1.3 h : h).
    juce::Font heading (float h) const;
    // The default monospaced typeface at max(10, h).
    juce::Font data (float h) const;

    // A flat field: the well (or the button colour brightened when highlighted) with a 1 px outline.
    void drawField (juce::Graphics&, juce::Rectangle<float> r, bool highlighted) const;
    // The keyboard focus of a control that takes it (a dialog's key, box or list): a ring around `area`.
    void drawFocus (juce::Graphics&, juce::Rectangle<int> area) const;
    // A titled panel. A title whose first word is all digits draws those digits in a tag, then the rest
    // as heading ("07  PAD"); any other title is the heading. The float is accepted and not used.
    void drawPanel (juce::Graphics&, juce::Rectangle<float> r, float, const juce::String& title) const;
    // The text of a tooltip laid out with balanced lines at maxWidth.
    juce::TextLayout tooltipLayout (const juce::String& text, float maxWidth) const;

    // Writes the current skin's palette into the colour table the framework's own widgets read.
    void applyColours();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool highlighted,
                               bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    int getPopupMenuBorderSize() override;
    void drawComboBox (juce::Graphics&, int width, int height, bool down, int, int, int, int,
                       juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float startAngle, float endAngle, juce::Slider&) override;
    // Dialogs and window furniture (LookAndFeelDialogs.cpp): a flat alert box with its icon inside its
    // border, file browser rows and the resize corner's ridges in the skin's colours.
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File&, const juce::String& filename,
                             juce::Image* icon, const juce::String& fileSizeDescription,
                             const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected,
                             int itemIndex, juce::DirectoryContentsDisplayComponent&) override;
    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& text, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

private:
    juce::Typeface::Ptr typeface;
    // Made on the first display heading and freed with this look and feel, so it never outlives the
    // framework's font machinery the way a static would.
    mutable juce::Typeface::Ptr syncopate;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};

} // namespace velk::morvast::ui
