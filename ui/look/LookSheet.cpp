/*
 * Draws samples of the interface's controls on one fixed-size sheet, so that a skin can be judged
 * from a single picture. Most samples are short-lived widgets that are put into a state, painted
 * straight into the sheet's graphics context and dropped; the combo box is a real child component.
 * To make an image, the shared skin number is switched, a fresh look and feel and sheet are built
 * and captured, and the old number is put back. Writing the files repeats this for both skins and
 * encodes each image as PNG.
 */
#include "ui/look/LookSheet.h"

#include "sound/SafeFileName.h"
#include "sound/UpperCase.h"
#include "ui/widgets/IconKey.h"
#include "ui/widgets/SkinButton.h"

namespace velk::morvast::ui
{

namespace
{
// The order sets the rows of the button panel; paint picks out row 2, the preset style, for a
// different text.
const char* const styles[] = { "pill", "tab", "preset", "icon", "lamp" };

// The column number is cast to this type in paint, so the order has to match the headings ON, OFF,
// HOVER, DISABLED there.
enum class Look { on, off, highlighted, disabled };

// A stand-alone button drawn through the look and feel at a place on the sheet, in one state.
void drawButton (juce::Graphics& g, LookAndFeel& lnf, juce::Rectangle<int> at, const juce::String& style,
                 const juce::String& text, Look look)
{
    juce::TextButton button (text);
    button.setBounds (at);
    // The style is read from this property, so it has to be set before the two drawing calls
    // below.
    button.getProperties().set ("style", style);
    button.setToggleState (look == Look::on, juce::dontSendNotification);
    button.setEnabled (look != Look::disabled);

    // The origin is moved because the drawing methods work from the button's own top left corner.
    // The saved state puts it back on leaving the function, so samples do not shift one another.
    juce::Graphics::ScopedSaveState save (g);
    g.setOrigin (at.getPosition());
    // No pointer is over a temporary button, so the hover state is handed over as an argument
    // instead of being read from it.
    const bool highlighted = look == Look::highlighted;
    lnf.drawButtonBackground (g, button, juce::Colours::transparentBlack, highlighted, false);
    lnf.drawButtonText (g, button, highlighted, false);
}

void drawKnob (juce::Graphics& g, LookAndFeel& lnf, juce::Rectangle<int> at, float value, bool bipolar, bool enabled)
{
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setBounds (at);
    knob.getProperties().set ("bipolar", bipolar);
    knob.setEnabled (enabled);
    // The angles come from the slider itself, so the sample has the same sweep as a knob left at
    // its defaults.
    const auto rotary = knob.getRotaryParameters();

    juce::Graphics::ScopedSaveState save (g);
    g.setOrigin (at.getPosition());
    lnf.drawRotarySlider (g, 0, 0, at.getWidth(), at.getHeight(), value, rotary.startAngleRadians,
                          rotary.endAngleRadians, knob);
}

void drawSlider (juce::Graphics& g, LookAndFeel& lnf, juce::Rectangle<int> at, double minimum, double value)
{
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    // drawLinearSlider looks at the minimum to choose its origin, so the range has to be set even
    // though the thumb position is worked out here.
    slider.setRange (minimum, 1.0);
    slider.setBounds (at);

    juce::Graphics::ScopedSaveState save (g);
    g.setOrigin (at.getPosition());
    // The minimum must be below 1, or this divides by zero. For -0.4 in -1 to 1 it gives 0.3, so
    // on a 200 px track the thumb is at 60 and the bar reaches from there to the middle at 100.
    const float proportion = (float) ((value - minimum) / (1.0 - minimum));
    const float w = (float) at.getWidth();
    lnf.drawLinearSlider (g, 0, 0, at.getWidth(), at.getHeight(), proportion * w, 0.0f, w,
                          juce::Slider::LinearHorizontal, slider);
}

void drawIconKey (juce::Graphics& g, juce::Rectangle<int> at, int icon, bool on, bool highlighted, bool down,
                  bool enabled)
{
    // A component counts as disabled when its parent is, so the key is disabled through this
    // parent. Declared before the key, the parent is also destroyed after it.
    juce::Component parent;
    parent.setSize (100, 100);
    IconKey key ("KEY", icon);
    parent.addAndMakeVisible (key);
    key.setBounds (at.withPosition (0, 0));
    key.setToggleState (on, juce::dontSendNotification);
    parent.setEnabled (enabled);

    juce::Graphics::ScopedSaveState save (g);
    g.setOrigin (at.getPosition());
    key.paintButton (g, highlighted, down);
}

void caption (juce::Graphics& g, LookAndFeel& lnf, juce::Rectangle<int> at, const juce::String& text,
              juce::Justification j = juce::Justification::centred)
{
    g.setColour (dimTextOnPanel());
    g.setFont (lnf.font (12.0f));
    // One line only, squeezed to no less than 75 % of its width before it is cut short.
    g.drawFittedText (text, at, j, 1, 0.75f);
}
} // namespace

// Only a reference is kept, so the look and feel must outlive the sheet.
LookSheet::LookSheet (LookAndFeel& lookAndFeel)
    : lnf (lookAndFeel)
{
    setLookAndFeel (&lnf);

    auto combo = std::make_unique<juce::ComboBox>();
    // Item ids count from 1, since 0 stands for no selection; id 2 is therefore "RAMP".
    combo->addItemList ({ "SINE", "RAMP", "STEP", "HOLD" }, 1);
    combo->setSelectedId (2, juce::dontSendNotification);
    addAndMakeVisible (*combo);
    // Adding a child does not pass on ownership; this vector is what keeps the combo box alive.
    parts.push_back (std::move (combo));

    // Comes last because setting the size calls resized, which places the combo box and needs it
    // in the vector.
    setSize (sheetWidth, sheetHeight);
}

LookSheet::~LookSheet()
{
    // The children go first, while the look and feel is still set; then the sheet lets go of it,
    // as the framework requires before a look and feel is destroyed.
    parts.clear();
    setLookAndFeel (nullptr);
}

void LookSheet::resized()
{
    if (! parts.empty())
        parts[0]->setBounds (28, 318, 130, 24);
}

// All positions are fixed numbers on the sheet. Each panel is painted before its contents, as its
// nearly opaque fill would cover them, and the combo box lands on top because children are painted
// after this method.
void LookSheet::paint (juce::Graphics& g)
{
    const auto& p = currentPalette();
    g.fillAll (p.background);

    // Buttons: five styles by four states.
    lnf.drawPanel (g, { 10.5f, 10.5f, 470.0f, 250.0f }, 0.0f, "01  BUTTONS");
    const char* const looks[] = { "ON", "OFF", "HOVER", "DISABLED" };
    for (int c = 0; c < 4; ++c)
        caption (g, lnf, { 90 + c * 92, 36, 80, 16 }, looks[c]);
    for (int r = 0; r < 5; ++r)
    {
        const int y = 56 + r * 38;
        caption (g, lnf, { 22, y, 60, 24 }, upperCase (styles[r]), juce::Justification::centredLeft);
        for (int c = 0; c < 4; ++c)
            drawButton (g, lnf, { 90 + c * 92, y, 80, 24 }, styles[r], r == 2 ? "INIT" : "PLAY", static_cast<Look> (c));
    }

    // Knobs and sliders.
    lnf.drawPanel (g, { 490.5f, 10.5f, 480.0f, 250.0f }, 0.0f, "02  KNOBS");
    const struct { float value; bool bipolar, enabled; const char* name; } knobs[] = {
        { 0.65f, false, true, "0.65" }, { 0.0f, false, true, "0" }, { 0.5f, true, true, "BIPOLAR 0.5" },
        { 0.8f, true, true, "BIPOLAR 0.8" }, { 0.2f, true, true, "BIPOLAR 0.2" }, { 0.65f, false, false, "DISABLED" }
    };
    for (int i = 0; i < 6; ++i)
    {
        const int x = 505 + i * 77;
        // The two sizes show both tick counts: after the 2 px margins, 32 px leaves 28 and draws
        // 20 ticks, while 49 px leaves 45, above the limit of 44, and draws 28.
        drawKnob (g, lnf, { x + 8, 44, 32, 32 }, knobs[i].value, knobs[i].bipolar, knobs[i].enabled);
        drawKnob (g, lnf, { x, 90, 49, 49 }, knobs[i].value, knobs[i].bipolar, knobs[i].enabled);
        caption (g, lnf, { x - 12, 142, 72, 16 }, knobs[i].name);
    }
    drawSlider (g, lnf, { 510, 190, 200, 20 }, 0.0, 0.7);
    caption (g, lnf, { 510, 214, 200, 16 }, "0 .. 1 AT 0.7");
    drawSlider (g, lnf, { 740, 190, 200, 20 }, -1.0, -0.4);
    caption (g, lnf, { 740, 214, 200, 16 }, "-1 .. 1 AT -0.4");

    // Combo box and fields under a plain-word title.
    lnf.drawPanel (g, { 10.5f, 270.5f, 470.0f, 150.0f }, 0.0f, "RANDOM");
    caption (g, lnf, { 28, 350, 130, 16 }, "COMBO BOX", juce::Justification::centredLeft);
    for (bool highlighted : { false, true })
    {
        const juce::Rectangle<float> field (highlighted ? 330.5f : 180.5f, 318.5f, 130.0f, 24.0f);
        lnf.drawField (g, field, highlighted);
        g.setColour (p.text);
        g.setFont (lnf.font (14.0f));
        g.drawText ("BOWED GLASS", field.reduced (6.0f, 0.0f), juce::Justification::centredLeft);
        caption (g, lnf, { (int) field.getX(), 350, 130, 16 }, highlighted ? "FIELD HIGHLIGHTED" : "FIELD",
                 juce::Justification::centredLeft);
    }
    g.setColour (p.text);
    g.setFont (lnf.font (14.0f));
    g.drawText ("MAIN TEXT", 28, 380, 120, 20, juce::Justification::centredLeft);
    // The 5 is the contrast that Skin.cpp asks for between dim text and the panel.
    caption (g, lnf, { 180, 380, 150, 20 }, "DIM TEXT AT 5", juce::Justification::centredLeft);
    g.setColour (p.accent);
    g.drawText ("ACCENT", 330, 380, 60, 20, juce::Justification::centredLeft);
    g.setColour (p.warning);
    g.drawText ("WARNING", 400, 380, 70, 20, juce::Justification::centredLeft);

    // Icon keys and the skin key.
    lnf.drawPanel (g, { 490.5f, 270.5f, 480.0f, 150.0f }, 0.0f, "03  KEYS");
    for (int icon = 0; icon < 8; ++icon)
    {
        drawIconKey (g, { 510 + icon * 40, 306, 26, 26 }, icon, false, false, false, true);
        caption (g, lnf, { 503 + icon * 40, 334, 40, 14 }, juce::String (icon));
    }
    const struct { int icon; bool on, highlighted, down, enabled; const char* name; } states[] = {
        { 0, true, false, false, true, "ON" },       { 1, false, true, false, true, "HOVER" },
        { 2, false, true, true, true, "DOWN" },      { 7, true, true, true, true, "ON+DOWN" },
        { 3, false, false, false, false, "DISABLED" }, { 5, true, false, false, false, "DISABLED ON" },
    };
    for (int i = 0; i < 6; ++i)
    {
        const auto& s = states[i];
        drawIconKey (g, { 510 + i * 56, 362, 26, 26 }, s.icon, s.on, s.highlighted, s.down, s.enabled);
        caption (g, lnf, { 496 + i * 56, 390, 56, 14 }, s.name);
    }
    for (bool highlighted : { false, true })
    {
        SkinButton skin;
        skin.setSize (26, 26);
        juce::Graphics::ScopedSaveState save (g);
        g.setOrigin (highlighted ? 900 : 860, 306);
        skin.paintButton (g, highlighted, false);
    }
    caption (g, lnf, { 850, 334, 90, 14 }, "SKIN");

    // A menu, a tooltip, and panels with a tag and no heading, and with no number.
    {
        juce::Graphics::ScopedSaveState save (g);
        g.setOrigin (10, 432);
        // A menu fills all of its own window: here that is only its corner of the sheet.
        g.reduceClipRegion (0, 0, 200, 176);
        lnf.drawPopupMenuBackground (g, 200, 176);
        // Each row starts at the sum of the heights above it: 24 for the header, 50 and 76 after
        // two items, 86 after the 10 px separator, then 112.
        const int border = lnf.getPopupMenuBorderSize();
        lnf.drawPopupMenuSectionHeader (g, { border, border, 192, 24 }, "SKIN");
        // The five flags are separator, active, highlighted, ticked and submenu, so this row is
        // ticked, the next highlighted and the last inactive.
        lnf.drawPopupMenuItem (g, { border, border + 24, 192, 26 }, false, true, false, true, false, "BENCH", {},
                               nullptr, nullptr);
        lnf.drawPopupMenuItem (g, { border, border + 50, 192, 26 }, false, true, true, false, false, "VELK", {},
                               nullptr, nullptr);
        lnf.drawPopupMenuItem (g, { border, border + 76, 192, 10 }, true, true, false, false, false, {}, {},
                               nullptr, nullptr);
        lnf.drawPopupMenuItem (g, { border, border + 86, 192, 26 }, false, true, false, false, false, "100 %", {},
                               nullptr, nullptr);
        lnf.drawPopupMenuItem (g, { border, border + 112, 192, 26 }, false, false, false, false, false, "175 %",
                               {}, nullptr, nullptr);
    }
    {
        const juce::String tip ("PAD  |  RESET  |  THE DOT IN THE MIDDLE, Z / W AT 0, DRIVE OFF");
        // Only the size is used. The large area keeps the tooltip from being clamped.
        const auto bounds = lnf.getTooltipBounds (tip, { 230, 440 }, { 0, 0, 2000, 2000 });
        juce::Graphics::ScopedSaveState save (g);
        g.setOrigin (230, 440);
        lnf.drawTooltip (g, tip, bounds.getWidth(), bounds.getHeight());
    }
    // These titles take drawPanel's other paths: "12" gives a tag alone, "0A7 PAD" is all heading
    // because its first word has a letter, and the empty one gives a bare frame.
    lnf.drawPanel (g, { 560.5f, 432.5f, 190.0f, 80.0f }, 0.0f, "12");
    lnf.drawPanel (g, { 770.5f, 432.5f, 200.0f, 80.0f }, 0.0f, "0A7 PAD");
    lnf.drawPanel (g, { 560.5f, 526.5f, 410.0f, 82.0f }, 0.0f, "");
    caption (g, lnf, { 576, 556, 380, 20 }, juce::String ("SKIN  ") + (currentSkin() == bench ? "BENCH" : "VELK"),
             juce::Justification::centredLeft);
}

juce::Image renderLookSheet (Skin skin, float scale)
{
    const int previous = currentSkin();
    // Switched before the look and feel and the sheet exist, and put back after both are gone, so
    // their whole life is spent in the requested skin.
    currentSkin() = skin;
    juce::Image image;
    {
        LookAndFeel lookAndFeel;
        LookSheet sheet (lookAndFeel);
        // The image holds its own pixels and outlives the sheet. At scale 2 it is 1960 by 1240.
        image = sheet.createComponentSnapshot (sheet.getLocalBounds(), true, scale);
    }
    currentSkin() = previous;
    return image;
}

bool writeLookSheets (const juce::File& folder)
{
    if (! folder.createDirectory())
        return false;

    bool ok = true;
    for (auto [skin, name] : { std::pair { bench, "look-sheet-bench.png" }, std::pair { velk, "look-sheet-velk.png" } })
    {
        // The skin is copied into s because a structured binding cannot be captured directly
        // before C++20.
        const bool written = replaceFile (folder.getChildFile (name), [s = skin] (juce::OutputStream& out)
        {
            juce::PNGImageFormat png;
            return png.writeImageToStream (renderLookSheet (s), out);
        });
        // The file is written before the results are combined, so a failure in the first does not
        // skip the second.
        ok = ok && written;
    }
    return ok;
}

} // namespace velk::morvast::ui
