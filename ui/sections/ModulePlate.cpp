/*
 * Builds one titled panel of knobs, lamps and choice boxes from a table row and ties them to
 * parameters. The constructor makes the controls in table order; those with a fixed parameter are
 * attached at once, while pad-following ones are only noted and stay untied until bindPad runs,
 * which must happen again for each newly selected pad. Both paths store the parameter index as
 * "midiTarget" on the control, and targetsWithin reads it back to find what lies in an area.
 * Layout and painting convert between the parent's coordinates and the plate's own.
 */
#include "ui/sections/ModulePlate.h"

#include <algorithm>
#include <cmath>

#include "sound/ParamTable.h"
#include "ui/look/Legible.h"
#include "ui/look/Skin.h"

namespace velk::morvast::ui
{
namespace
{
using Apvts = juce::AudioProcessorValueTreeState;

// The index is clamped, so one out of range yields the first or last parameter's id instead of a
// read outside the table.
const juce::String& idOf (int param)
{
    return getParamSpec (juce::jlimit (0, numParams - 1, param)).id;
}

// Both calls are needed: a control that merely refuses focus would still let a click pass the
// request on to its parent.
void keepKeyboardAway (juce::Component& c)
{
    c.setWantsKeyboardFocus (false);
    c.setMouseClickGrabsKeyboardFocus (false);
}
} // namespace

ModulePlate::ModulePlate (const PlateRow& r, juce::AudioProcessorValueTreeState& s,
                          const velk::morvast::ui::LookAndFeel& lf, Wiring w)
    : row (r), state (s), look (lf), wiring (std::move (w))
{
    setName (row.name);
    // The plate's own space belongs to the window behind it, whose popup click opens the module menu.
    setInterceptsMouseClicks (false, true);
    for (const auto& c : row.controls)
        make (c);
}

ModulePlate::~ModulePlate() = default;

// Controls are held through unique_ptr, so the raw pointers kept in controls, captions and
// padControls stay valid while the owning vectors grow.
void ModulePlate::make (const PlateControl& c)
{
    juce::Component* made = nullptr;
    // For a pad-following control c.param is a slot within a pad's block, not a full parameter
    // index; -1 marks a control with a fixed parameter.
    const int padSlot = c.followsPad ? c.param : -1;

    if (c.kind == PlateControl::Kind::knob)
    {
        knobs.push_back (std::make_unique<Learnable<juce::Slider>>());
        auto& k = *knobs.back();
        k.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        k.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        k.setTooltip (c.tooltip);
        k.getProperties().set ("bipolar", c.bipolar);
        keepKeyboardAway (k);
        // Called before any attachment exists, so the listener meets the knob before its parameter
        // has set its range and value.
        if (wiring.knobMade)
            wiring.knobMade (k);
        if (padSlot < 0)
        {
            k.getProperties().set ("midiTarget", c.param);
            sliderAttachments.push_back (std::make_unique<Apvts::SliderAttachment> (state, idOf (c.param), k));
        }
        else
        {
            padControls.push_back ({ padSlot, &k, nullptr, nullptr });
        }
        captions.emplace_back (&k, c.label);
        made = &k;
    }
    else if (c.kind == PlateControl::Kind::lamp)
    {
        lamps.push_back (std::make_unique<Learnable<juce::TextButton>>());
        auto& b = *lamps.back();
        b.setButtonText (c.label);
        // The attachment writes the button's toggle state on a click, so the button has to flip
        // itself first.
        b.setClickingTogglesState (true);
        b.getProperties().set ("style", "lamp");
        b.setTooltip (c.tooltip);
        keepKeyboardAway (b);
        if (padSlot < 0)
        {
            b.getProperties().set ("midiTarget", c.param);
            buttonAttachments.push_back (std::make_unique<Apvts::ButtonAttachment> (state, idOf (c.param), b));
        }
        else
        {
            padControls.push_back ({ padSlot, nullptr, &b, nullptr });
        }
        made = &b;
    }
    else
    {
        boxes.push_back (std::make_unique<ChoiceBox>());
        auto& box = *boxes.back();
        // A pad's box lists the first pad's labels: every pad's are the same.
        const auto& labels = getParamSpec (juce::jlimit (0, numParams - 1, c.param)).choices;
        // Ids start at 1 because JUCE keeps 0 for no selection. The items must be in before the
        // attachment is made, since it turns the parameter's value into an item index using their
        // number.
        for (int i = 0; i < labels.size(); ++i)
            box.addItem (labels[i], i + 1);
        box.setTooltip (c.tooltip);
        box.onChange = [this, &box] {
            if (wiring.pickLanded)
                wiring.pickLanded (box);
        };
        if (padSlot < 0)
        {
            box.getProperties().set ("midiTarget", c.param);
            comboAttachments.push_back (std::make_unique<Apvts::ComboBoxAttachment> (state, idOf (c.param), box));
        }
        else
        {
            padControls.push_back ({ padSlot, nullptr, nullptr, &box });
        }
        // Added after the attachment, so it hears a change before the attachment writes it (the framework
        // calls the newest listener first): that is how a pick tells itself from the box following its parameter.
        if (wiring.pickListener != nullptr)
            box.addListener (wiring.pickListener);
        made = &box;
    }

    // Appended once per table entry, so controls[i] belongs to row.controls[i]; resized relies on
    // that pairing.
    controls.push_back (made);
    addAndMakeVisible (made);
}

void ModulePlate::bindPad (int pad)
{
    // The old attachments go before new ones are made. Otherwise a control would be tied to two
    // pads, and taking on the new pad's value would write it into the old pad's parameter.
    while (! padAttachments.sliders.empty())
        padAttachments.sliders.pop_back();
    while (! padAttachments.buttons.empty())
        padAttachments.buttons.pop_back();
    while (! padAttachments.combos.empty())
        padAttachments.combos.pop_back();

    for (const auto& c : padControls)
    {
        // Slot 3 on pad 2 is parameter 2 * paramsPerPad + 3.
        const int index = pad * paramsPerPad + c.slot;
        if (c.slider != nullptr)
        {
            c.slider->getProperties().set ("midiTarget", index);
            padAttachments.sliders.push_back (std::make_unique<Apvts::SliderAttachment> (state, idOf (index), *c.slider));
        }
        else if (c.button != nullptr)
        {
            c.button->getProperties().set ("midiTarget", index);
            padAttachments.buttons.push_back (std::make_unique<Apvts::ButtonAttachment> (state, idOf (index), *c.button));
        }
        else if (c.combo != nullptr)
        {
            c.combo->getProperties().set ("midiTarget", index);
            padAttachments.combos.push_back (std::make_unique<Apvts::ComboBoxAttachment> (state, idOf (index), *c.combo));
            // Again after the new attachment, for the same reason as when the box was made.
            if (wiring.pickListener != nullptr)
            {
                // Removed first because JUCE ignores adding a listener it already has, which would
                // leave this one in its old place, older than the new attachment.
                c.combo->removeListener (wiring.pickListener);
                c.combo->addListener (wiring.pickListener);
            }
        }
    }
}

std::vector<int> ModulePlate::targetsWithin (juce::Rectangle<int> areaInParent) const
{
    std::vector<int> targets;
    for (auto* c : controls)
    {
        // Pad-following controls have no target until bindPad has run, so they are passed over
        // like hidden ones.
        if (! c->isVisible() || ! c->getProperties().contains ("midiTarget"))
            continue;
        const auto b = c->getBounds() + getPosition();
        // The centre alone decides: a control at x 20 and 40 wide counts where x 40 lies, even if
        // its edges reach into a neighbouring area.
        const juce::Point<int> centre (b.getX() + b.getWidth() / 2, b.getY() + b.getHeight() / 2);
        if (areaInParent.contains (centre))
            targets.push_back (c->getProperties()["midiTarget"]);
    }
    return targets;
}

void ModulePlate::placeAtArea()
{
    setBounds (row.area.expanded (1));
}

void ModulePlate::resized()
{
    // Table places count from the panel's corner. After placeAtArea the plate starts one pixel up
    // and left of it, so origin is (1, 1) and a place at (10, 30) lands at (11, 31).
    const auto origin = row.area.getPosition() - getPosition();
    for (size_t i = 0; i < controls.size() && i < row.controls.size(); ++i)
        controls[i]->setBounds (row.controls[i].place + origin);
}

juce::Rectangle<int> ModulePlate::captionStrip (juce::Rectangle<int> k)
{
    // A knob at (100, 40) sized 50 by 50 gets a strip at (84, 90), 82 wide and 15 high: 16 pixels
    // wider on each side for long captions.
    return { k.getX() - 16, k.getBottom(), k.getWidth() + 32, 15 };
}

juce::Rectangle<int> ModulePlate::captionText (const juce::Slider& knob, const juce::String& caption) const
{
    const auto strip = captionStrip (knob.getBounds() + getPosition());
    const auto font = look.font (10.5f);
    // Rounded up so the box is not narrower than the text, then capped at the strip: a text 31.2
    // wide gets 32.
    const int w = std::min (juce::roundToInt (std::ceil (font.getStringWidthFloat (caption))), strip.getWidth());
    const int h = std::min (juce::roundToInt (std::ceil (font.getHeight())), strip.getHeight());
    return strip.withSizeKeepingCentre (w, h);
}

void ModulePlate::paint (juce::Graphics& g)
{
    const auto& P = currentPalette();
    // Drawn in the parent's coordinates: text centred there falls on the same fractions of a pixel
    // wherever the plate sits, as it does for the window's own captions.
    g.setOrigin (-getPosition());
    const auto panel = row.area;
    look.drawPanel (g, panel.toFloat(), 0.0f, row.title);

    if (row.padTag && wiring.selectedPad)
    {
        g.setFont (look.data (9.0f));
        g.setColour (P.accent);
        g.drawText ("PAD " + juce::String (wiring.selectedPad() + 1),
                    juce::Rectangle<int> (panel.getRight() - 52, panel.getY() + 9, 42, 12),
                    juce::Justification::centredRight, false);
    }

    // Each knob's caption just under it.
    g.setFont (look.font (10.5f));
    g.setColour (velk::morvast::ui::reachContrast (P.dimText, P.panel, 5.0f));
    for (const auto& [knob, caption] : captions)
    {
        // A hidden knob takes its caption with it, since the plate and not the knob draws the
        // text.
        if (! knob->isVisible())
            continue;
        const auto r = captionStrip (knob->getBounds() + getPosition());
        if (g.clipRegionIntersects (r))
            g.drawText (caption, r, juce::Justification::centred, false);
    }
}
} // namespace velk::morvast::ui
