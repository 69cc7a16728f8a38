// THE KIT's wiring: what the kit view reads from the processor's live bench, what its gestures do to
// the pattern, the pad strikes from its names, and the lane and CLEAR keys. The menus are in KitMenus.cpp.

#include "editor/VelkMorvastEditor.h"

#include "ui/widgets/OwnSteps.h"

#include "processor/VelkMorvastProcessor.h"

using velk::morvast::Pattern;

void VelkMorvastEditor::installKitView()
{
    auto& held = proc.getHeld();
    content.addAndMakeVisible (kitView);
    // The kit makes its own steps: the editor's pointer gestures leave its presses alone.
    velk::morvast::ui::markOwnSteps (kitView, velk::morvast::ui::OwnSteps::itself);

    kitView.getPattern = [&held]() -> const Pattern& { return held.pattern; };
    kitView.getSelectedPad = [&held] { return held.selectedPad; };
    kitView.getPadName = [&held] (int pad) {
        return held.parts[juce::jlimit (0, velk::morvast::numPads - 1, pad)][0].name;
    };
    kitView.isPadOn = [this] (int pad) {
        if ((unsigned) pad >= (unsigned) velk::morvast::numPads)
            return false;
        return proc.rawValue (pad * velk::morvast::paramsPerPad) > 0.5f;
    };
    kitView.getView = [this] (velk::morvast::View& view) { view = proc.readView(); };
    kitView.onPadPress = [this] (int pad, float velocity) { kitPadPress (pad, velocity); };
    kitView.onPadRelease = [this] (int pad) { kitPadRelease (pad); };
    kitView.onGestureStart = [this] { proc.beginStepDrag(); };
    kitView.onStepLane = [this] (int pad, int step, float value, int lane) { kitStepLane (pad, step, value, lane); };

    // Exactly one lane key is on; the one switched on decides what the grid shows and drags.
    const std::pair<juce::TextButton*, int> lanes[] = { { &loudKey, 0 }, { &chanceKey, 1 }, { &pitchKey, 2 } };
    for (auto [key, lane] : lanes)
    {
        key->setEnabled (true);
        key->onClick = [this, key = key, lane = lane] {
            if (key->getToggleState())
            {
                kitView.lane = lane;
                kitView.repaint();
            }
        };
    }
    clearKey.setEnabled (true);
    clearKey.onClick = [this] { showClearMenu(); };

    kitView.onGestureEnd = [this] (juce::String label) { kitGestureEnd (label); };
    kitView.onPadLamp = [this] (int pad) { togglePadModule (pad, 0); };
    kitView.onStepMenu = [this] (int pad, int step, juce::Point<int> at) { showStepMenu (pad, step, at); };
    kitView.onPadMenu = [this] (int pad, juce::Point<int> at) { showPadMenu (pad, at); };
    kitView.setTooltip ("THE KIT: the light on a pad turns it ON / OFF (its settings stay); click a pad to put it on "
                        "the bench and strike it; click a step to turn it on (shift: loud, Alt: soft), press and drag "
                        "along a row to paint steps on (or off, from an on step), drag a step up / down for how loud; "
                        "right-click a step: how hard, where it is struck; right-click a pad: LENGTH, EUCLID, CLEAR, "
                        "COPY THE BUILD. Notes 36 .. 43 play the pads");
}

void VelkMorvastEditor::kitStepLane (int pad, int step, float value, int lane)
{
    // The processor writes only between a gesture's start and end and only inside the grid, so a stray
    // call changes nothing; it stages the whole pattern into both engines at once.
    using Lane = VelkMorvastProcessor::StepLane;
    proc.dragStep (pad, step, value, lane == 2 ? Lane::pitch : lane == 1 ? Lane::chance : Lane::velocity);
}

void VelkMorvastEditor::kitGestureEnd (const juce::String& label)
{
    proc.endStepDrag (label);
    kitView.repaint();
}

void VelkMorvastEditor::kitPadPress (int pad, float velocity)
{
    if ((unsigned) pad >= (unsigned) velk::morvast::numPads)
        return;
    selectPad (pad);
    proc.hit (pad, velocity, true);
}

void VelkMorvastEditor::kitPadRelease (int pad)
{
    if ((unsigned) pad >= (unsigned) velk::morvast::numPads)
        return;
    proc.hit (pad, 0.0f, false);
}
