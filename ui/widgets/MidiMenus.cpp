/*
 * Builds the MIDI learn menus and turns a picked id back into an action on the processor's
 * MidiMap. A show function builds the menu from the map's present state, then passes popUpMenu a
 * handler that runs later, on its own copies of the targets or name. The ids are the only link
 * between a builder and its result handler, so the two must change together. Learn, forget and
 * cancel end in a status message, whichever menu they came from.
 */
#include "ui/widgets/MidiMenus.h"

#include "processor/VelkMorvastProcessor.h"
#include "ui/widgets/MenuPopup.h"

namespace velk::morvast::ui
{

namespace
{
juce::String nameOf (int target)
{
    return velk::morvast::MidiMap::describeTarget (target);
}

// "(CC 7, channel 3)"-style place of a slot.
juce::String placeOf (int slot)
{
    // Slots run channel by channel, numControllers to each; channels are shown from 1. Slot 2 *
    // numControllers + 7 reads "CC 7, channel 3".
    return "CC " + juce::String (slot % velk::morvast::MidiMap::numControllers) + ", channel "
           + juce::String (slot / velk::morvast::MidiMap::numControllers + 1);
}

void say (const StatusCallback& status, const juce::String& text)
{
    if (status)
        status (text);
}

void learn (VelkMorvastProcessor& processor, int target, const juce::String& name, const StatusCallback& status)
{
    processor.getMidiMap().armLearn (target);
    say (status, "MIDI LEARN  |  " + name + "  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER");
}

// Frees every slot of the target and rewrites the map file; says so only when the file was written.
void forget (VelkMorvastProcessor& processor, int target, const juce::String& name, const StatusCallback& status)
{
    // Forgetting comes before saving so that the file is written without the target, and the
    // save's result picks the wording of the status.
    processor.getMidiMap().forgetTarget (target);
    const bool saved = processor.getMidiMap().saveDefault();
    say (status, velk::morvast::MidiMap::forgottenStatus (name, saved) + processor.getMidiMap().takeKeptNote());
}

void cancel (VelkMorvastProcessor& processor, const StatusCallback& status)
{
    processor.getMidiMap().cancelLearn();
    say (status, velk::morvast::MidiMap::learnCancelledStatus);
}
} // namespace

int firstSlotOf (VelkMorvastProcessor& processor, int target)
{
    // A linear scan of the whole table, run once per target while a menu is built. Where several
    // slots share a target, the menu names just the lowest.
    for (int slot = 0; slot < velk::morvast::MidiMap::numSlots; ++slot)
        if (processor.getMidiMap().getSlotTarget (slot) == target)
            return slot;
    return -1;
}

juce::PopupMenu midiListMenu (VelkMorvastProcessor& processor, const std::vector<int>& targets,
                              const juce::String& title)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (title + "  |  MIDI");
    for (int i = 0; i < (int) targets.size(); ++i)
    {
        const int t = targets[(size_t) i];
        const auto name = nameOf (t);
        // Each target owns a pair of ids, even to learn and odd to forget: the third target (i =
        // 2) gets 104 and 105. The pair is reserved even when no slot is bound and the forget item
        // is left out, so later ids don't shift.
        menu.addItem (100 + 2 * i, "MIDI LEARN " + name + "  -  then move a knob or fader on your controller");
        const int slot = firstSlotOf (processor, t);
        if (slot >= 0)
            menu.addItem (101 + 2 * i, "FORGET MIDI " + name + "  (" + placeOf (slot) + ")");
    }
    // Id 3 lies below the pairs, which start at 100, so it can't clash with a target.
    if (processor.getMidiMap().isLearning())
        menu.addItem (3, "CANCEL MIDI LEARN");
    return menu;
}

void midiListResult (VelkMorvastProcessor& processor, const std::vector<int>& targets, int id,
                     const StatusCallback& status)
{
    if (id == 3)
    {
        cancel (processor, status);
        return;
    }
    // Also catches 0, a dismissed menu.
    if (id < 100)
        return;
    // Integer division undoes the pairing: 104 and 105 both give 2, and the parity below tells
    // learn from forget.
    const int i = (id - 100) / 2;
    if (i >= (int) targets.size())
        return;
    const int target = targets[(size_t) i];
    if (id % 2 == 0)
        learn (processor, target, nameOf (target), status);
    else
        forget (processor, target, nameOf (target), status);
}

void showMidiMenuFor (VelkMorvastProcessor& processor, std::vector<int> targets, const juce::String& title,
                      juce::Component* anchor, StatusCallback status)
{
    // Built first, since the next statement moves targets into the handler. The processor is held
    // by reference and must outlive the open menu.
    auto menu = midiListMenu (processor, targets, title);
    popUpMenu (std::move (menu), anchor,
               [&processor, targets = std::move (targets), status = std::move (status)] (int id) {
                   midiListResult (processor, targets, id, status);
               });
}

juce::PopupMenu midiTargetMenu (VelkMorvastProcessor& processor, int target)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (nameOf (target) + "  |  MIDI");
    menu.addItem (1, "MIDI LEARN  -  then move a knob or fader on your controller");
    const int slot = firstSlotOf (processor, target);
    if (slot >= 0)
        menu.addItem (2, "FORGET MIDI  (" + placeOf (slot) + ")");
    if (processor.getMidiMap().isLearning())
        menu.addItem (3, "CANCEL MIDI LEARN");
    return menu;
}

void midiTargetResult (VelkMorvastProcessor& processor, int target, const juce::String& name, int id,
                       const StatusCallback& status)
{
    switch (id)
    {
        case 1: learn (processor, target, name, status); break;
        case 2: forget (processor, target, name, status); break;
        case 3: cancel (processor, status); break;
        // A dismissed menu (0) lands here and changes nothing.
        default: break;
    }
}

void showMidiMenu (VelkMorvastProcessor& processor, int target, juce::Component* anchor, StatusCallback status)
{
    auto menu = midiTargetMenu (processor, target);
    // The name is taken when the menu opens, so the later status uses it as it was then.
    popUpMenu (std::move (menu), anchor, [&processor, target, name = nameOf (target), status = std::move (status)] (int id) {
        midiTargetResult (processor, target, name, id, status);
    });
}

} // namespace velk::morvast::ui
