#include "editor/VelkMorvastEditor.h"

#include <cmath>

#include "processor/VelkMorvastProcessor.h"
#include "ui/HistoryNames.h"

// What a press on a control records. The parameter tree keeps no history of its own: a press on a
// control bound to a parameter notes every value and opens a transaction; its release records what
// that one parameter did (so a controller, automation or DRIVE moving something else meanwhile stays
// out) and names the step after it. A choice box's pick lands after the release and is its own step.

namespace
{
// The parameter behind a component: the first "midiTarget" from it upwards, when it names one.
int parameterUnder (juce::Component* c, const juce::Component* top)
{
    for (; c != nullptr; c = c->getParentComponent())
    {
        if (c->getProperties().contains ("midiTarget"))
        {
            const int t = c->getProperties()["midiTarget"];
            return (t >= 0 && t < velk::morvast::numParams) ? t : -1;
        }
        if (c == top)
            break;
    }
    return -1;
}

bool isPopupClick (const juce::MouseEvent& e)
{
    return e.mods.isPopupMenu() || (e.mods.isLeftButtonDown() && e.mods.isCtrlDown());
}
} // namespace

void VelkMorvastEditor::mouseDown (const juce::MouseEvent& e)
{
    if (isPopupClick (e))
        return;
    const int param = parameterUnder (e.eventComponent, this);
    if (param < 0)
        return;
    if (gestureParam >= 0)
        finishGesture();   // a release that never came still closes the step it began
    gestureStart = proc.currentValues();
    gestureParam = param;
    gestureComponent = e.eventComponent;
    ++gestureCount;
    proc.undoManager.beginNewTransaction();
}

void VelkMorvastEditor::mouseUp (const juce::MouseEvent&)
{
    if (gestureParam < 0)
        return;
    finishGesture();
    juce::Timer::callAfterDelay (300, [safe = juce::Component::SafePointer<VelkMorvastEditor> (this),
                                       count = gestureCount] {
        if (safe != nullptr && safe->gestureCount == count)
            safe->nameGesture();
    });
}

void VelkMorvastEditor::finishGesture()
{
    const int i = gestureParam;
    gestureParam = -1;
    auto before = proc.currentValues();
    before[(size_t) i] = gestureStart[(size_t) i];
    // A pad control re-bound during the drag (the selected pad changed elsewhere) moved its new
    // parameter too: that belongs to the same step.
    const int now = gestureComponent != nullptr ? parameterUnder (gestureComponent.getComponent(), this) : -1;
    if (now >= 0)
        before[(size_t) now] = gestureStart[(size_t) now];
    gestureComponent = nullptr;
    proc.addValuesStep (before);
    namedParam = i;
    namedAlso = now != i ? now : -1;
    nameGesture();
}

void VelkMorvastEditor::nameGesture()
{
    auto& um = proc.undoManager;
    if (namedParam < 0 || um.getNumActionsInCurrentTransaction() == 0 || um.getCurrentTransactionName().isNotEmpty())
        return;
    const auto now = proc.currentValues();
    std::vector<int> changed;
    for (int i : { std::min (namedParam, namedAlso), std::max (namedParam, namedAlso) })
        if (i >= 0 && std::abs (now[(size_t) i] - gestureStart[(size_t) i]) > 0.000001f)
            changed.push_back (i);
    juce::String label ("CHANGE");
    if (changed.size() == 1)
        label = gestureLabel (changed[0], gestureStart[(size_t) changed[0]], now[(size_t) changed[0]]);
    else if (changed.size() > 1)
        label = velk::morvast::getParamSpec (changed[0]).name.toUpperCase() + " + 1 MORE";
    um.setCurrentTransactionName (velk::morvast::ui::HistoryPanel::name (label));
}

juce::String VelkMorvastEditor::gestureLabel (int param, float before, float after) const
{
    auto* p = proc.params[(size_t) param];
    auto text = [p] (float v) { return p->getText (p->convertTo0to1 (v), 24).trim(); };
    return velk::morvast::getParamSpec (param).name.toUpperCase() + "  " + text (before) + " > " + text (after);
}

// Called before the attachment writes a change of the box: a box whose selection differs from its
// parameter was picked by the user; one that follows its parameter (undo, MIDI, a preset) agrees with it.
void VelkMorvastEditor::comboBoxChanged (juce::ComboBox* box)
{
    const int t = box->getProperties().getWithDefault ("midiTarget", -1);
    if (t < 0 || t >= velk::morvast::numParams || box->getNumItems() < 1)
        return;
    const int shown = box->getSelectedItemIndex();
    const int held = juce::roundToInt (proc.params[(size_t) t]->getValue() * (float) (box->getNumItems() - 1));
    if (shown >= 0 && shown != held)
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

    proc.undoManager.beginNewTransaction();
    auto before = proc.currentValues();
    before[(size_t) i] = pickStart[(size_t) i];
    proc.addValuesStep (before);
    gestureStart[(size_t) i] = pickStart[(size_t) i];
    namedParam = i;
    namedAlso = -1;
    ++gestureCount;
    nameGesture();
}
