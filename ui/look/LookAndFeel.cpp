#include "ui/look/LookAndFeel.h"

#include "ui/look/EmbeddedFonts.h"
#include "ui/look/Legible.h"
#include "ui/look/Skin.h"

namespace velk::morvast::ui
{

namespace
{
juce::Colour at (juce::Colour c, int alpha) { return c.withAlpha ((juce::uint8) alpha); }

juce::Rectangle<float> insetBounds (const juce::Component& c)
{
    return { 0.5f, 0.5f, (float) juce::jmax (c.getWidth() - 1, 0), (float) juce::jmax (c.getHeight() - 1, 0) };
}

// The style a button asked for; anything unknown is a pill.
enum class Style { pill, tab, preset, icon, lamp };

Style styleOf (const juce::Component& c)
{
    const auto s = c.getProperties()["style"].toString();
    if (s == "tab") return Style::tab;
    if (s == "preset") return Style::preset;
    if (s == "icon") return Style::icon;
    if (s == "lamp") return Style::lamp;
    return Style::pill;
}
} // namespace

LookAndFeel::LookAndFeel()
    : typeface (makeSairaTypeface())
{
    setDefaultSansSerifTypeface (typeface);
    applyColours();
}

LookAndFeel::~LookAndFeel()
{
    // A default look and feel that is gone would be used by every menu and tooltip opened afterwards,
    // and the font cache would still hand out its typeface.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == this)
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
    }
}

juce::Font LookAndFeel::font (float h) const
{
    return juce::Font (typeface).withHeight (juce::jmax (14.0f, h)).withExtraKerningFactor (0.06f);
}

juce::Font LookAndFeel::heading (float h) const
{
    if (currentPalette().displayHeadings)
    {
        if (syncopate == nullptr)
            syncopate = makeSyncopateTypeface();
        return juce::Font (syncopate).withHeight (juce::jmax (0.72f * h, 8.658009f)).withExtraKerningFactor (0.2f);
    }
    return font (h < 16.0f ? 1.3f * h : h);
}

juce::Font LookAndFeel::data (float h) const
{
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), "Regular",
                       juce::jlimit (0.1f, 10000.0f, juce::jmax (10.0f, h)));
}

void LookAndFeel::applyColours()
{
    const auto& p = currentPalette();
    // First every colour the framework's own widgets read (scrollbars, lists, file browsers, alert and
    // dialog windows, labels, the standalone's device settings), from the palette; the rows after it set
    // the ones this look draws with in particular.
    setColourScheme ({ p.background,        // windows
                       p.well,              // lists, fields, boxes
                       p.well,              // menus, the file browser's path and name boxes
                       p.outline,           // outlines
                       p.text,              // text
                       p.shade,             // fills: scrollbar thumbs, slider thumbs
                       p.well,              // text on a highlight
                       at (p.text, 0xD9),   // highlights: a selected file, a pressed key
                       p.text });           // menu and file list text
    setColour (juce::CaretComponent::caretColourId, p.text);
    setColour (juce::TextEditor::highlightColourId, at (p.accent, 0x66));
    setColour (juce::HyperlinkButton::textColourId, p.accent);
    setColour (juce::AlertWindow::outlineColourId, p.outline);
    setColour (juce::ScrollBar::thumbColourId, p.shade);
    setColour (juce::ListBox::outlineColourId, p.outline);
    setColour (juce::DirectoryContentsDisplayComponent::highlightColourId, at (p.text, 0xD9));
    setColour (juce::DirectoryContentsDisplayComponent::highlightedTextColourId, p.well);

    setColour (juce::ResizableWindow::backgroundColourId, p.background);
    setColour (juce::PopupMenu::backgroundColourId, p.well);
    setColour (juce::PopupMenu::textColourId, p.text);
    setColour (juce::PopupMenu::headerTextColourId, p.dimText);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, at (p.text, 0xD9));
    setColour (juce::PopupMenu::highlightedTextColourId, p.well);
    setColour (juce::TooltipWindow::backgroundColourId, p.well);
    setColour (juce::TooltipWindow::textColourId, p.text);
    setColour (juce::AlertWindow::backgroundColourId, p.panel);
    setColour (juce::AlertWindow::textColourId, p.text);
    setColour (juce::TextEditor::backgroundColourId, p.well);
    setColour (juce::TextEditor::textColourId, p.text);
    setColour (juce::TextEditor::outlineColourId, p.edge);
    setColour (juce::TextEditor::focusedOutlineColourId, p.text);
    setColour (juce::TextButton::buttonColourId, p.button);
    setColour (juce::TextButton::textColourOffId, p.text);
    setColour (juce::ComboBox::textColourId, p.text);
    setColour (juce::BubbleComponent::backgroundColourId, p.well);
    setColour (juce::BubbleComponent::outlineColourId, p.outline);
}

void LookAndFeel::drawField (juce::Graphics& g, juce::Rectangle<float> r, bool highlighted) const
{
    const auto& p = currentPalette();
    g.setColour (highlighted ? p.button.brighter (0.06f) : p.well);
    g.fillRect (r);
    // A 1 px line centred on r's edges: on the half-pixel bounds it covers whole pixels.
    g.setColour (highlighted ? at (p.text, 0x73) : p.outline);
    g.drawRect (r.expanded (0.5f), 1.0f);
}

//==============================================================================
void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour&,
                                        bool highlighted, bool down)
{
    const auto& p = currentPalette();
    const auto r = insetBounds (b);
    const bool on = b.getToggleState();

    switch (styleOf (b))
    {
        case Style::tab:
            if (on)
            {
                g.setColour (p.text);
                g.fillRect (r.getCentreX() - 10.0f, r.getBottom() - 2.0f, 20.0f, 2.0f);
            }
            break;

        case Style::preset:
            break;

        case Style::icon:
            if (highlighted || down)
            {
                g.setColour (at (p.text, 0x14));
                g.fillRect (r);
            }
            break;

        case Style::lamp:
            if (on)
            {
                g.setColour (at (p.accent, 0xD9));
                g.fillRect (r);
            }
            else
            {
                drawField (g, r, highlighted);
            }
            g.setColour (on ? p.well : at (p.accent, 0x73));
            g.fillRect (4.5f, (float) b.getHeight() / 2.0f - 2.0f, 4.0f, 4.0f);
            break;

        case Style::pill:
            if (on)
            {
                g.setColour (at (p.text, 0xD9));
                g.fillRect (r);
            }
            else
            {
                drawField (g, r, highlighted);
            }
            break;
    }

    // Only a key that takes the keyboard (the dialogs' keys: the window's own never do) can have it.
    if (b.hasKeyboardFocus (false))
        drawFocus (g, b.getLocalBounds());
}

void LookAndFeel::drawFocus (juce::Graphics& g, juce::Rectangle<int> area) const
{
    // As a focused text box shows it: 2 px of the main text colour around the control.
    g.setColour (currentPalette().text);
    g.drawRect (area, 2);
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& b, bool highlighted, bool)
{
    const auto& p = currentPalette();
    const auto style = styleOf (b);
    const bool on = b.getToggleState();
    const auto skin = static_cast<Skin> (currentSkin());

    juce::Colour colour;
    if (! b.isEnabled())   // also false when a parent is disabled
        colour = disabledTextOnPanel (skin);
    else if (style == Style::tab)
        colour = on ? p.text : highlighted ? at (p.text, 0xCC) : dimTextOnPanel (skin);
    else if (style == Style::icon)
        colour = highlighted ? p.text : dimTextOnPanel (skin);
    else if (style == Style::preset)
        colour = highlighted ? p.text : at (p.text, 0xE6);
    else
        colour = on ? p.well : highlighted ? p.text : dimTextOnPanel (skin);

    juce::Font f = font (12.0f);
    if (style == Style::tab)
        f = heading (p.displayHeadings ? 11.0f : 14.0f);
    else if (style == Style::preset)
        f = font (15.5f);
    else if (style == Style::icon)
        f = font (16.0f);

    auto area = b.getLocalBounds();
    if (style == Style::lamp)   // the text starts after the lamp
        area = area.withTrimmedLeft (juce::jmin (6, b.getWidth()));

    g.setColour (colour);
    g.setFont (f);
    g.drawFittedText (b.getButtonText(), area, juce::Justification::centred, 1, 0.75f);
}

//==============================================================================
void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto& p = currentPalette();
    g.fillAll (p.well);
    g.setColour (at (p.text, 0x4C));
    g.drawRect (0, 0, width, height, 1);
}

juce::Font LookAndFeel::getPopupMenuFont() { return font (15.0f); }

// The framework sets headers in a bold cut of the menu font; the embedded typeface has no bold cut, and
// asking for one falls back to a system face. Headers keep the menu's own face, told apart by colour.
void LookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                              const juce::String& sectionName)
{
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    g.setFont (getPopupMenuFont());
    g.drawFittedText (sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16,
                      (int) ((float) area.getHeight() * 0.8f), juce::Justification::bottomLeft, 1);
}

int LookAndFeel::getPopupMenuBorderSize() { return 4; }

void LookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                juce::ComboBox& box)
{
    const auto& p = currentPalette();
    drawField (g, insetBounds (box), box.isMouseOver (true));

    const float x0 = (float) width - 9.5f, mid = (float) height / 2.0f;
    juce::Path arrow;
    arrow.addTriangle (x0 - 3.0f, mid - 1.5f, x0 + 3.0f, mid - 1.5f, x0, mid + 2.0f);
    g.setColour (box.isEnabled() ? at (p.text, 0x99) : at (p.dimText, 0x66));
    g.fillPath (arrow);
    if (box.hasKeyboardFocus (true))
        drawFocus (g, box.getLocalBounds());
}

juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox&) { return font (12.5f); }

void LookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (4, 0, box.getWidth() - 16, box.getHeight());
    label.setFont (getComboBoxFont (box));
    label.setColour (juce::Label::textColourId, currentPalette().text);
    label.setJustificationType (juce::Justification::centredLeft);
}

} // namespace velk::morvast::ui
