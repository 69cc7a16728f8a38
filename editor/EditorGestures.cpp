#include "editor/VelkMorvastEditor.h"

#include <cmath>

#include "ui/docks/PadPanel.h"
#include "processor/VelkMorvastProcessor.h"
#include "processor/HistoryNames.h"
#include "sound/UpperCase.h"

#include "ui/widgets/MidiMenus.h"
#include "ui/widgets/OwnSteps.h"
#include "ui/widgets/PopupClick.h"

// What a press records. The parameter tree keeps no history of its own: every press in the window
// (outside the views and docks that make their own steps) notes every value and opens a transaction;
// its release records what the pressed control's parameter did (so a controller, automation or DRIVE
// moving something else meanwhile stays out), other gestures of the user's own record theirs alike,
// and the step is named after what was recorded. A choice box's pick lands after the release and is
// its own step. A popup click opens the MIDI menu of its control or the menu of its module instead.

namespace
{
// The first "midiTarget" from a component upwards; `found` tells whether any component had one.
int targetUnder (juce::Component* c, bool& found)
{
    found = false;
    for (; c != nullptr; c = c->getParentComponent())
        if (c->getProperties().contains ("midiTarget"))
        {
            found = true;
            return c->getProperties()["midiTarget"];
        }
    return -1;
}

// The parameter behind a component, when its target is one.
int parameterUnder (juce::Component* c)
{
    bool found = false;
    const int t = targetUnder (c, found);
    return (t >= 0 && t < velk::morvast::numParams) ? t : -1;
}
} // namespace

void VelkMorvastEditor::mouseDown (const juce::MouseEvent& e)
{
    menuPress = false;
    auto* opened = pressOpenedBy.getComponent();
    pressOpenedBy = nullptr;
    if (opened != nullptr && opened == e.eventComponent)
        return;   // this press's step is open already
    if (velk::morvast::ui::makesOwnSteps (e.eventComponent))
        return;
    if (velk::morvast::ui::isPopupClick (e) && openPopupMenu (e))
    {
        menuPress = true;
        return;
    }
    beginGesture (e.eventComponent);
}

void VelkMorvastEditor::mouseUp (const juce::MouseEvent& e)
{
    if (velk::morvast::ui::makesOwnSteps (e.eventComponent) || std::exchange (menuPress, false))
        return;
    if (padPanel != nullptr && e.eventComponent == padPanel.get())
        recordPadTouch();
    if (gestureParam >= 0)
        finishGesture();
    else
        nameGesture();
    juce::Timer::callAfterDelay (300, [safe = juce::Component::SafePointer<VelkMorvastEditor> (this),
                                       count = gestureCount] {
        if (safe != nullptr && safe->gestureCount == count)
            safe->nameGesture();
    });
}

// A popup click on a control with a MIDI target opens its MIDI menu; one on the content's own space
// opens the menu of the module under it. False when it opened nothing.
bool VelkMorvastEditor::openPopupMenu (const juce::MouseEvent& e)
{
    auto* c = e.eventComponent;
    bool found = false;
    const int t = targetUnder (c, found);
    if (found && t >= 0)
    {
        velk::morvast::ui::showMidiMenu (proc, t, c, [safe = juce::Component::SafePointer<VelkMorvastEditor> (this)] (
                                                         const juce::String& text) {
            if (safe != nullptr)
                safe->showStatus (text);
        });
        return true;
    }
    if (c != &content)
        return false;
    const auto p = e.position;
    for (const auto& zone : moduleZones())
    {
        const auto a = zone.area.toFloat();
        if (p.x >= a.getX() && p.y >= a.getY() && p.x < a.getRight() && p.y < a.getBottom())
        {
            showModuleMenu (zone);
            return true;
        }
    }
    return false;
}

void VelkMorvastEditor::beginGesture (juce::Component* pressed)
{
    // The last gesture's step is closed and named before a new one opens, even when its release never came.
    if (gestureParam >= 0)
        finishGesture();
    else
        nameGesture();
    gestureStart = proc.currentValues();
    gestureParam = parameterUnder (pressed);
    gestureRecorded.clear();
    ++gestureCount;
    proc.beginStep ({});
}

void VelkMorvastEditor::openPressStep (juce::Component& pressed)
{
    beginGesture (&pressed);
    pressOpenedBy = &pressed;
}

void VelkMorvastEditor::finishGesture()
{
    const int i = std::exchange (gestureParam, -1);
    if (i >= 0)
    {
        auto before = proc.currentValues();
        before[(size_t) i] = gestureStart[(size_t) i];
        addGestureStep (before);
    }
    nameGesture();
}

void VelkMorvastEditor::addGestureStep (const velk::morvast::ParamValues& before)
{
    for (int i : proc.addValuesStep (before))
        if (std::find (gestureRecorded.begin(), gestureRecorded.end(), i) == gestureRecorded.end())
            gestureRecorded.push_back (i);
    std::sort (gestureRecorded.begin(), gestureRecorded.end());
}

void VelkMorvastEditor::nameGesture()
{
    auto& um = proc.getUndoManager();
    if (um.getNumActionsInCurrentTransaction() == 0 || um.getCurrentTransactionName().isNotEmpty())
        return;
    const auto now = proc.currentValues();
    std::vector<int> changed;
    for (int i : gestureRecorded)
        if (std::abs (now[(size_t) i] - gestureStart[(size_t) i]) > 0.000001f)
            changed.push_back (i);
    juce::String label ("CHANGE");
    if (changed.size() == 1)
        label = gestureLabel (changed[0], gestureStart[(size_t) changed[0]], now[(size_t) changed[0]]);
    else if (changed.size() > 1)
        label = velk::morvast::upperCase (velk::morvast::getParamSpec (changed[0]).name) + " + "
                + juce::String ((int) changed.size() - 1) + " MORE";
    um.setCurrentTransactionName (::velk::morvast::HistoryNames::name (label));
}

juce::String VelkMorvastEditor::gestureLabel (int param, float before, float after) const
{
    auto* p = &proc.parameter (param);
    auto text = [p] (float v) { return p->getText (p->convertTo0to1 (v), 24).trim(); };
    return velk::morvast::upperCase (velk::morvast::getParamSpec (param).name) + "  " + text (before) + " > " + text (after);
}

// Called before the attachment writes a change of the box: a box whose selection differs from its
// parameter was picked by the user; one that follows its parameter (undo, MIDI, a preset) agrees with it.
void VelkMorvastEditor::comboBoxChanged (juce::ComboBox* box)
{
    const int t = box->getProperties().getWithDefault ("midiTarget", -1);
    if (t < 0 || t >= velk::morvast::numParams || box->getNumItems() < 1)
        return;
    const int shown = box->getSelectedItemIndex();
    const int score = juce::roundToInt (proc.parameter (t).getValue() * (float) (box->getNumItems() - 1));
    if (shown >= 0 && shown != score)
    {
        pickStart = proc.currentValues();
        pickParam = t;
    }
}

// After the attachment wrote the pick: one named step of its own.
void VelkMorvastEditor::pickLanded (juce::ComboBox& box)
{
    const int t = box.getProperties().getWithDefault ("midiTarget", -1);
    if (pickParam < 0 || t != pickParam)
        return;
    const int i = std::exchange (pickParam, -1);
    if (gestureParam == i)
        gestureParam = -1;   // the press that opened the list is done: the pick is its step

    proc.beginStep ({});
    auto before = proc.currentValues();
    before[(size_t) i] = pickStart[(size_t) i];
    gestureStart[(size_t) i] = pickStart[(size_t) i];
    gestureRecorded.clear();
    addGestureStep (before);
    ++gestureCount;
    nameGesture();
}

void VelkMorvastEditor::undo()
{
    endGestures();
    proc.getUndoManager().undo();
}

void VelkMorvastEditor::redo()
{
    endGestures();
    proc.getUndoManager().redo();
}

void VelkMorvastEditor::endGestures()
{
    // Each ends as its release would, and what it did becomes its step; the rest of a drag does nothing.
    endOpenDrags();
    if (padPanel != nullptr && proc.getPadEngine().mouseHeld)
    {
        padPanel->letGo();
        recordPadTouch();
    }
    if (gestureParam >= 0)
        finishGesture();
    else
        nameGesture();
    wheelRun = -1;
    wheelKnob = nullptr;
    kit.kitView.cutGesture();
    if (vaivenDock != nullptr)
        vaivenDock->strip.cutDrag();
    // Closes an AMOUNT drag's step; the drag's later moves make a step of their own.
    proc.beginStep ({});
}

void VelkMorvastEditor::wheelNotch (juce::Slider& knob, const juce::MouseEvent& e)
{
    // A knob ignores the wheel while a button is held.
    if (e.mods.isAnyMouseButtonDown() || ! knob.isEnabled())
        return;
    const auto now = clock();
    const bool sameRun = wheelRun == gestureCount && wheelKnob == &knob && gestureParam >= 0
                         && gestureParam == parameterUnder (&knob) && now - wheelLast < wheelPauseMs;
    wheelLast = now;
    if (sameRun)
        return;
    beginGesture (&knob);
    wheelRun = gestureCount;
    wheelKnob = &knob;
    endWheelRunAfterPause (wheelRun);
}

void VelkMorvastEditor::endWheelRunAfterPause (int run)
{
    juce::Timer::callAfterDelay ((int) wheelPauseMs, [safe = juce::Component::SafePointer<VelkMorvastEditor> (this), run] {
        if (safe == nullptr || safe->wheelRun != run || safe->gestureCount != run)
            return;   // something else ended it
        if (safe->clock() - safe->wheelLast < wheelPauseMs)
        {
            safe->endWheelRunAfterPause (run);
            return;
        }
        safe->wheelRun = -1;
        safe->wheelKnob = nullptr;
        if (safe->gestureParam >= 0)
            safe->finishGesture();
    });
}
