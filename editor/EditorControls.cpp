#include "editor/VelkMorvastEditor.h"

#include "processor/VelkMorvastProcessor.h"

// The module plates as the window wires them: each plate builds, places and labels its own controls;
// the window hears their drags, wheel notches and picks, and ties the pad-following ones to the
// selected pad.

using velk::morvast::ui::ModulePlate;

void VelkMorvastEditor::installPlates()
{
    for (const auto& row : velk::morvast::ui::plateTable())
    {
        ModulePlate::Wiring wiring;
        wiring.knobMade = [this] (juce::Slider& s) { trackDrags (s); };
        wiring.pickLanded = [this] (juce::ComboBox& box) { pickLanded (box); };
        wiring.pickListener = this;
        wiring.selectedPad = [this] { return proc.getScore().selectedPad; };
        plates.push_back (std::make_unique<ModulePlate> (row, proc.getValueTreeState(), lookAndFeel, std::move (wiring)));
        content.addAndMakeVisible (*plates.back());
    }
}

ModulePlate* VelkMorvastEditor::plate (const juce::String& key) const
{
    for (const auto& p : plates)
        if (p->getKey() == key)
            return p.get();
    return nullptr;
}

void VelkMorvastEditor::bindPad (int pad)
{
    // A control held across the re-binding ends its drag first (its gesture ends on the old pad's
    // parameter) and its step is recorded before the control moves to the new one.
    endOpenDrags();
    if (gestureParam >= 0)
        finishGesture();
    for (auto& p : plates)
        p->bindPad (pad);
    boundPad = pad;
    content.repaint();
}

// A knob held down while its attachment goes (a re-binding, the window closing) would leave its
// parameter's change gesture open for ever: its press is cut as its release would end it, so the
// attachment ends the gesture, and the rest of the drag is ignored.
void VelkMorvastEditor::endOpenDrags()
{
    const auto score = draggedKnobs;   // ending a drag takes the knob off the list
    for (auto* s : score)
        if (auto* learnable = dynamic_cast<velk::morvast::ui::Learnable<juce::Slider>*> (s))
            learnable->cutPress();
    draggedKnobs.clear();
}

void VelkMorvastEditor::trackDrags (juce::Slider& s)
{
    // The value bubble shows while the knob is dragged and for two seconds under the pointer, inside
    // the window.
    s.setPopupDisplayEnabled (true, true, &bubbleLayer, 2000);
    s.onDragStart = [this, &s] { draggedKnobs.push_back (&s); };
    s.onDragEnd = [this, &s] { draggedKnobs.erase (std::remove (draggedKnobs.begin(), draggedKnobs.end(), &s), draggedKnobs.end()); };
    if (auto* learnable = dynamic_cast<velk::morvast::ui::Learnable<juce::Slider>*> (&s))
        learnable->beforeWheel = [this, &s] (const juce::MouseEvent& e) { wheelNotch (s, e); };
}
