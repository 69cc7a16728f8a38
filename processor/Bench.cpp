/*
 * Changes the bench state `held` and the parameters, makes those changes undoable and hands the
 * result to both engines. An edit copies `held`, alters it, restages it through heldChanged and
 * then records the before and after copies as one undo action. That action goes into whichever
 * transaction is open, so a transaction must be begun before addHeldStep runs. Undo and redo
 * restore a whole copy and restage it the same way.
 */
#include "processor/VelkMorvastProcessor.h"

#include "processor/FactoryPresets.h"
#include "sound/FactoryParts.h"
#include "ui/HistoryNames.h"

using namespace velk::morvast;
using velk::morvast::ui::HistoryPanel;

namespace
{
// Copies every field of a bench but the selected pad, which undo and redo never move.
void restoreKeepingPad (VelkMorvastProcessor::Held& live, const VelkMorvastProcessor::Held& from)
{
    const int pad = live.selectedPad;
    live = from;
    live.selectedPad = pad;
}
} // namespace

void VelkMorvastProcessor::heldStep (const juce::String& label, const std::function<void (Held&)>& change)
{
    undoManager.beginNewTransaction (HistoryPanel::name (label));
    const Held before = held;
    change (held);
    heldChanged();
    addHeldStep (before);
}

void VelkMorvastProcessor::addHeldStep (const Held& before)
{
    struct HeldSwap : juce::UndoableAction
    {
        HeldSwap (VelkMorvastProcessor& p, const Held& b, const Held& a) : processor (p), before (b), after (a) {}

        bool perform() override
        {
            // UndoManager::perform runs this at once, when `held` already has the change and the
            // engines have been staged, so the first call does nothing; later calls are redos.
            if (std::exchange (first, false))
                return true;
            restoreKeepingPad (processor.held, after);
            processor.heldChanged();
            return true;
        }

        bool undo() override
        {
            restoreKeepingPad (processor.held, before);
            processor.heldChanged();
            return true;
        }

        int getSizeInUnits() override { return 400; }

        VelkMorvastProcessor& processor;
        Held before, after;
        bool first = true;
    };

    // The undo manager takes ownership of the action, and `held` is copied here as the after
    // state, so the change must already be made.
    undoManager.perform (new HeldSwap (*this, before, held));
}

void VelkMorvastProcessor::heldChanged()
{
    for (int pad = 0; pad < numPads; ++pad)
        for (int body = 0; body < 2; ++body)
        {
            // Parts lie flat, two to a pad: pad 3, body 1 is staged in slot 3 * 2 + 1 = 7.
            engineA.stagePart (pad * 2 + body, held.parts[pad][body].part);
            engineB.stagePart (pad * 2 + body, held.parts[pad][body].part);
        }

    const int pad = juce::jlimit (0, numPads - 1, held.selectedPad);
    engineA.stagePattern (held.pattern);
    engineA.selectedPad.store (pad);
    engineB.stagePattern (held.pattern);
    engineB.selectedPad.store (pad);
}

// Compares the pattern and each part's name and kind only. Differences in a part's contents, the
// selected pad or the preset name do not count.
bool VelkMorvastProcessor::sameHeld (const Held& a, const Held& b)
{
    if (! (a.pattern == b.pattern))
        return false;
    for (int pad = 0; pad < numPads; ++pad)
        for (int body = 0; body < 2; ++body)
            if (a.parts[pad][body].name != b.parts[pad][body].name || a.parts[pad][body].kind != b.parts[pad][body].kind)
                return false;
    return true;
}

void VelkMorvastProcessor::setPart (int pad, int body, const NamedPart& part)
{
    // The cast turns a negative pad into a huge number, so one comparison rejects both ends of the
    // range.
    if ((unsigned) pad >= (unsigned) numPads)
        return;
    const int b = body == 0 ? 0 : 1;
    const auto label = "PART  " + part.name + " ON " + juce::String (pad + 1) + (b == 0 ? " A" : " B");
    heldStep (label, [&] (Held& h) { h.parts[pad][b] = part; });
}

void VelkMorvastProcessor::setValues (const std::array<float, numParams>& newValues, const juce::String& transactionName)
{
    undoManager.beginNewTransaction (transactionName);

    for (int i = 0; i < numParams; ++i)
    {
        auto* p = params[(size_t) i];
        const float current = p->convertFrom0to1 (p->getValue());
        // Parameters that already hold their value are skipped, so the host sees no gesture for
        // them.
        if (std::abs (newValues[(size_t) i] - current) > 0.000001f)
        {
            p->beginChangeGesture();
            p->setValueNotifyingHost (p->convertTo0to1 (newValues[(size_t) i]));
            p->endChangeGesture();
        }
    }

    // Writes the new values into the state tree now, so they fall into the transaction just opened.
    valueTreeState.copyState();
}

void VelkMorvastProcessor::loadFactoryPreset (int index)
{
    const auto& presets = getFactoryPresets();
    if ((unsigned) index >= (unsigned) presets.size())
        return;
    const auto& preset = presets[(size_t) index];

    // Copied before anything changes. setValues opens the transaction and addHeldStep joins it, so
    // a single undo takes back parameters and parts together.
    const Held before = held;

    std::array<float, numParams> next {};
    // Parameters from `tempo` onwards keep their current values; only those before it come from
    // the preset.
    for (int i = 0; i < numParams; ++i)
        next[(size_t) i] = i >= tempo ? rawValues[(size_t) i]->load() : preset.values[(size_t) i];
    setValues (next, HistoryPanel::name ("PRESET  " + preset.name));

    held.presetName = preset.name;
    held.currentProgram = index;
    const auto& factory = getFactoryParts();
    for (int pad = 0; pad < numPads; ++pad)
        for (int body = 0; body < 2; ++body)
        {
            const int found = findFactoryPart (preset.partNames[(size_t) (pad * 2 + body)]);
            // A negative index, for a name that is not found, becomes 0, the first factory part.
            held.parts[pad][body] = factory[(size_t) std::max (0, found)];
        }
    held.pattern = preset.pattern;
    held.kitName = {};
    held.sequenceName = {};

    heldChanged();
    addHeldStep (before);
    dropRandomState();
}

void VelkMorvastProcessor::strike (int pad, float velocity)
{
    if ((unsigned) pad >= (unsigned) numPads)
        return;
    engineA.queueHit (pad, velocity, true);
    engineB.queueHit (pad, velocity, true);
}
