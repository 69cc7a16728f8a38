// The modules of the content: the zones a right click on empty space finds, what each contains, the
// module menu (switch it, reset it, MIDI-learn its switches) and the one-click ON / OFF of a pad module.

#include "editor/VelkMorvastEditor.h"

#include "ui/widgets/MidiMenus.h"
#include "processor/VelkMorvastProcessor.h"
#include "processor/HistoryNames.h"
#include "sound/UpperCase.h"

namespace
{
// The first target from a component down through its children, depth first; -1 when none has one.
int targetWithin (const juce::Component& c)
{
    // The property's presence is checked first because a missing one would convert to 0, which is
    // a valid parameter index.
    if (c.getProperties().contains ("midiTarget"))
        return c.getProperties()["midiTarget"];
    for (auto* child : c.getChildren())
    {
        const int t = targetWithin (*child);
        if (t >= 0)
            return t;
    }
    return -1;
}

// A switch's name for the menu: upper case, cut before its last " ON".
juce::String switchName (int param)
{
    const auto name = velk::morvast::upperCase (velk::morvast::getParamSpec (param).name);
    const int at = name.lastIndexOf (" ON");
    return at < 0 ? name : name.substring (0, at);
}
} // namespace

// Built afresh on each call from the current bounds, so the zones follow the layout. The params
// lists are left empty, which makes collectModule work out the switches from the controls it
// finds.
std::vector<VelkMorvastEditor::ModuleZone> VelkMorvastEditor::moduleZones() const
{
    std::vector<ModuleZone> zones { { "01  THE BENCH", bench.getBounds(), {} },
                                    { "06  THE KIT", kit.getBounds(), {} },
                                    { "10  PARTS", parts.getBounds(), {} } };
    for (const auto& plate : plates)
        zones.push_back ({ plate->getTitle(), plate->getArea(), {} });
    for (auto& z : zones)
        if (z.name.isNotEmpty() && juce::CharacterFunctions::isDigit (z.name[0]))
        {
            // Strips the number and anything after a bar: "01  THE BENCH" becomes "THE BENCH", and
            // a title like "04  NAME  |  NOTE" would become "NAME".
            auto rest = z.name.fromFirstOccurrenceOf ("  ", false, false);
            if (rest.contains ("  |"))
                rest = rest.upToFirstOccurrenceOf ("  |", false, false);
            z.name = rest.trim();
        }
    return zones;
}

// Fills targets with the zone's parameters, without duplicates and in the order found, and
// switches with the ON keys among them. Both lists are emptied first, so the caller may reuse
// them.
void VelkMorvastEditor::collectModule (const ModuleZone& zone, std::vector<int>& targets, std::vector<int>& switches) const
{
    targets.clear();
    switches.clear();
    auto take = [&] (int t) {
        // Drops the -1 that targetWithin gives for a child without a target, and any target that
        // lies beyond the parameter table.
        if (t < 0 || t >= velk::morvast::numParams)
            return;
        if (std::find (targets.begin(), targets.end(), t) != targets.end())
            return;
        targets.push_back (t);
        const auto& spec = velk::morvast::getParamSpec (t);
        // Other Bool parameters stay plain targets: a reset gives them their default and does not
        // force them on.
        if (spec.kind == velk::morvast::ParamSpec::Bool && spec.id.endsWith ("On"))
            switches.push_back (t);
    };
    for (auto* child : content.getChildren())
    {
        if (! child->isVisible())
            continue;
        // A plate answers for its own controls.
        if (auto* plate = dynamic_cast<const velk::morvast::ui::ModulePlate*> (child))
        {
            for (int t : plate->targetsWithin (zone.area))
                take (t);
            continue;
        }
        // The centre decides, so a control across a zone's edge is not split. With the bench
        // spanning x 24 to 712, a control at x 700 and 40 wide has its centre at 720 and is left
        // out.
        const auto b = child->getBounds();
        const juce::Point<int> centre (b.getX() + b.getWidth() / 2, b.getY() + b.getHeight() / 2);
        if (zone.area.contains (centre))
            take (targetWithin (*child));
    }
    // A zone that names its own params overrides the switches found; the targets stay as
    // collected.
    if (! zone.params.empty())
        switches = zone.params;
}

// Switch i gets id 100 + i, which moduleMenuResult turns back into an index, so both must be given
// the same list in the same order. A switch's name is added only when there are several to tell
// apart.
juce::PopupMenu VelkMorvastEditor::moduleMenu (const ModuleZone& zone, const std::vector<int>& switches) const
{
    const auto values = proc.currentValues();
    juce::PopupMenu menu;
    menu.addSectionHeader (zone.name);
    for (int i = 0; i < (int) switches.size(); ++i)
    {
        const int s = switches[(size_t) i];
        const auto suffix = switches.size() > 1 ? " " + switchName (s) : juce::String();
        menu.addItem (100 + i, values[(size_t) s] >= 0.5f ? "TURN OFF" + suffix + "  (EVERY SETTING STAYS)"
                                                          : "TURN ON" + suffix);
    }
    menu.addItem (1, "RESET " + zone.name + "  (back to the start; UNDO takes it back)");
    if (! switches.empty())
    {
        menu.addSeparator();
        menu.addItem (2, juce::String ("MIDI LEARN ...  (its ON key") + (switches.size() > 1 ? "s" : "") + ")");
    }
    return menu;
}

void VelkMorvastEditor::showModuleMenu (const ModuleZone& zone)
{
    std::vector<int> targets, switches;
    collectModule (zone, targets, switches);
    if (targets.empty())
        return;
    // The lists are captured by value because the callback may run after this method has returned,
    // and its ids must still point into the lists the menu was built from.
    showMenu (moduleMenu (zone, switches), nullptr,
              [this, name = zone.name, targets, switches] (int id) { moduleMenuResult (name, targets, switches, id); });
}

// Edits a copy of the values and hands it over in one setValues call, so a reset of many
// parameters goes in under a single history name.
void VelkMorvastEditor::moduleMenuResult (const juce::String& zoneName, const std::vector<int>& targets,
                                          const std::vector<int>& switches, int id)
{
    if (id == 0)
        return;
    // Read again here, so the edit starts from the values at the time of the pick, not from those
    // the menu showed.
    auto values = proc.currentValues();
    juce::String label;

    if (id >= 100 && id - 100 < (int) switches.size())
    {
        const int s = switches[(size_t) (id - 100)];
        const bool wasOn = values[(size_t) s] >= 0.5f;
        values[(size_t) s] = wasOn ? 0.0f : 1.0f;
        label = (switches.size() == 1 ? zoneName : switchName (s)) + (wasOn ? "  OFF" : "  ON");
    }
    else if (id == 2)
    {
        // Returns without reaching setValues, since opening the learn menu changes no parameter.
        // The safe pointer covers a status that arrives after the editor has closed.
        velk::morvast::ui::showMidiMenuFor (proc, switches, zoneName, &content,
                                            [safe = juce::Component::SafePointer<VelkMorvastEditor> (this)] (
                                                const juce::String& text) {
                                                if (safe != nullptr)
                                                    safe->showStatus (text);
                                            });
        return;
    }
    else if (id == 1)
    {
        for (int t : targets)
            values[(size_t) t] = velk::morvast::getParamSpec (t).defaultValue;
        // Must come after the defaults: a switch whose default is 0 would otherwise end up off.
        for (int s : switches)
            values[(size_t) s] = 1.0f;   // a reset module is always switched on
        label = "RESET  " + zoneName;
    }
    else
    {
        return;
    }

    proc.setValues (values, ::velk::morvast::HistoryNames::name (label));
    showStatus (label + (label.endsWith ("OFF") ? "   (EVERY SETTING STAYS)" : "   (UNDO TAKES IT BACK)"));
}

// The parameter is found by offset: slot 0 is the pad's own ON, the one the kit view's lamp
// toggles. The range check covers the whole table, not the pad, so slot must stay below
// paramsPerPad or it reaches into the next pad.
void VelkMorvastEditor::togglePadModule (int pad, int slot)
{
    const int index = pad * velk::morvast::paramsPerPad + slot;
    if (index < 0 || index >= velk::morvast::numParams)
        return;
    const float v = proc.rawValue (index);

    auto base = velk::morvast::getParamSpec (index).name;
    // Takes off the name's own " ON" before the new state is added, so "NAME ON" gives "NAME OFF"
    // and not "NAME ON OFF".
    if (base.endsWith (" ON"))
        base = base.dropLastCharacters (3);
    const bool wasOn = v > 0.5f;
    const auto label = base + (wasOn ? " OFF" : " ON");

    // One named step of its own, made from a changed copy of the values: the parameter tree records
    // nothing by itself.
    auto next = proc.currentValues();
    next[(size_t) index] = wasOn ? 0.0f : 1.0f;
    proc.setValues (next, ::velk::morvast::HistoryNames::name (label));

    // The bench and the kit are both repainted, since this can be called from the kit's lamp as
    // well as for a module on the bench.
    content.repaint (bench.getBounds());
    content.repaint (kit.getBounds());
}
