#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "ui/look/LookAndFeel.h"
#include "ui/sections/PlateTable.h"
#include "ui/widgets/ChoiceBox.h"
#include "ui/widgets/Learnable.h"

namespace velk::morvast::ui
{
// One module plate of the window, built from its table row: the titled panel, the pad tag, its controls
// placed on it, each knob's caption under it, and the attachments that tie the controls to their
// parameters. A control that follows the selected pad is tied to that pad's parameter by bindPad.
// Clicks on the plate's own space go through to the window behind it (its module menu).
class ModulePlate : public juce::Component
{
public:
    // What the window hears from the plate's controls: a knob just made (to keep its drags and its
    // wheel's steps), a choice box's pick after its attachment wrote it, and the listener that hears a
    // pick before the attachment does. The pad tag names the pad `selectedPad` answers (0-based).
    struct Wiring
    {
        std::function<void (juce::Slider&)> knobMade;
        std::function<void (juce::ComboBox&)> pickLanded;
        juce::ComboBox::Listener* pickListener = nullptr;
        std::function<int()> selectedPad;
    };

    // A control that follows the selected pad: its parameter slot and exactly one control.
    struct PadControl
    {
        int slot = 0;
        juce::Slider* slider = nullptr;
        juce::Button* button = nullptr;
        juce::ComboBox* combo = nullptr;
    };

    // The attachments of the pad-following controls, to the pad last bound.
    struct PadAttachments
    {
        std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliders;
        std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttons;
        std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>> combos;
    };

    ModulePlate (const PlateRow& row, juce::AudioProcessorValueTreeState& state,
                 const velk::morvast::ui::LookAndFeel& look, Wiring wiring);
    ~ModulePlate() override;

    const juce::String& getKey() const { return row.name; }
    const juce::String& getTitle() const { return row.title; }
    // The panel's area in the design; the component reaches one pixel further, where the outline lies.
    juce::Rectangle<int> getArea() const { return row.area; }
    void placeAtArea();

    // Ties every pad-following control to this pad's parameter (0-based), ending nothing: the window
    // ends a gesture under way first.
    void bindPad (int pad);

    // The controls in the order the table makes them; the knobs among them with their captions.
    const std::vector<juce::Component*>& getControls() const { return controls; }
    const std::vector<std::unique_ptr<Learnable<juce::Slider>>>& getKnobs() const { return knobs; }
    const std::vector<std::unique_ptr<Learnable<juce::TextButton>>>& getLamps() const { return lamps; }
    const std::vector<std::unique_ptr<ChoiceBox>>& getBoxes() const { return boxes; }
    const std::vector<PadControl>& getPadControls() const { return padControls; }
    const std::vector<std::pair<juce::Slider*, juce::String>>& getCaptions() const { return captions; }
    // Where a knob's caption is written in the parent: the strip under the knob, and within it the
    // text's own box. A knob and its caption are one control to whatever lies over them.
    static juce::Rectangle<int> captionStrip (juce::Rectangle<int> knobInParent);
    juce::Rectangle<int> captionText (const juce::Slider& knob, const juce::String& caption) const;
    const PadAttachments& getPadAttachments() const { return padAttachments; }
    // The control made from the table's row at `position`.
    juce::Component* control (int position) const { return controls.at ((size_t) position); }

    // The parameters of the visible controls whose centre lies in an area of the parent, in the order
    // they were made: what the module menu of that area resets and switches.
    std::vector<int> targetsWithin (juce::Rectangle<int> areaInParent) const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void make (const PlateControl& c);

    PlateRow row;
    juce::AudioProcessorValueTreeState& state;
    const velk::morvast::ui::LookAndFeel& look;
    Wiring wiring;

    // The controls first: the attachments below go before them.
    std::vector<std::unique_ptr<Learnable<juce::Slider>>> knobs;
    std::vector<std::unique_ptr<Learnable<juce::TextButton>>> lamps;
    std::vector<std::unique_ptr<ChoiceBox>> boxes;
    std::vector<juce::Component*> controls;
    std::vector<PadControl> padControls;
    std::vector<std::pair<juce::Slider*, juce::String>> captions;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>> comboAttachments;
    PadAttachments padAttachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulePlate)
};
} // namespace velk::morvast::ui
