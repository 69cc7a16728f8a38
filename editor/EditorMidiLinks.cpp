// The header MIDI key's menu: every learned link, forgetting them all, cancelling a pending learn, and
// the MIDI settings kept with the project (input channel, program change, the standalone's ports).

#include "editor/VelkMorvastEditor.h"

#include "editor/StandalonePorts.h"
#include "processor/VelkMorvastProcessor.h"
#include "ui/widgets/MenuPopup.h"

namespace
{
// The most links listed one by one; with 50 links the menu shows 48 rows and then "... and 2
// more".
constexpr int maxLinkRows = 48;

juce::String settingsLine (int channel, bool programChange)
{
    return "MIDI  |  CHANNEL " + (channel == 0 ? juce::String ("OMNI") : juce::String (channel))
           + "  |  PROGRAM CHANGE " + (programChange ? "ON" : "OFF");
}
} // namespace

void VelkMorvastEditor::installMidiLinks()
{
    header.midiKey.setEnabled (true);
    header.midiKey.onClick = [this] { showMidiLinks(); };
}

// The ids given here are the ones midiLinksResult acts on: 1 forgets, 2 cancels, 1000 to 1016 set
// the channel, 1020 flips program change and 1041 opens the ports. Rows with -1 are disabled text.
// Change an id in both places.
juce::PopupMenu VelkMorvastEditor::midiLinksMenu() const
{
    const auto links = proc.getMidiMap().getLinks();
    juce::PopupMenu menu;
    menu.addSectionHeader ("Right-click any knob or switch > MIDI LEARN");
    for (int i = 0; i < (int) links.size() && i < maxLinkRows; ++i)
    {
        const auto& link = links[(size_t) i];
        menu.addItem (-1, "CC " + juce::String (link.cc) + "  ch " + juce::String (link.channel) + "   >   "
                              + velk::morvast::MidiMap::describeTarget (link.target), false);
    }
    if ((int) links.size() > maxLinkRows)
        menu.addItem (-1, "... and " + juce::String ((int) links.size() - maxLinkRows) + " more", false);
    if (links.empty())
        menu.addItem (-1, "Nothing learned yet", false);
    menu.addSeparator();
    menu.addItem (-1, "THE KIT: notes 36 .. 43 (C1 .. G1) play pads 1 .. 8; any other note, the selected pad at its pitch",
                  false);
    menu.addItem (-1, "PROGRAM CHANGE picks a factory preset (switch it off below)", false);
    if (proc.getMidiMap().isLearning())
        menu.addItem (2, "CANCEL MIDI LEARN");
    menu.addItem (1, "Forget all MIDI learn", ! links.empty());
    menu.addSeparator();
    menu.addSectionHeader ("MIDI SETTINGS  (kept with the project)");

    // 0 means every channel. Adding 1000 keeps OMNI's id apart from 0, which a JUCE menu returns
    // when it is dismissed.
    const int channel = proc.getMidiChannel();
    juce::PopupMenu channels;
    channels.addItem (1000, "OMNI  (every channel)", true, channel == 0);
    for (int c = 1; c <= 16; ++c)
        channels.addItem (1000 + c, "CHANNEL " + juce::String (c), true, channel == c);
    menu.addSubMenu ("LISTENS ON:  " + (channel == 0 ? juce::String ("OMNI") : juce::String (channel)), channels);
    menu.addItem (1020, "PROGRAM CHANGE PICKS PRESETS", true, proc.programChangePicksPresets());

    // The function is only tested for being empty here, not called; without a dialog the row
    // becomes disabled text.
    if (portsDialog())
        menu.addItem (1041, "PORTS ...  (the standalone's audio and MIDI devices)");
    else
        menu.addItem (1063, "PORTS: the host's (in a DAW the host routes MIDI)", false);
    return menu;
}

// An id with no branch, including the 0 of a dismissed menu, changes nothing and shows no status.
void VelkMorvastEditor::midiLinksResult (int id)
{
    // Reads both settings back from the processor after the change, so the status line shows what
    // it now holds.
    auto settings = [this] {
        showStatus (settingsLine (proc.getMidiChannel(), proc.programChangePicksPresets()));
    };
    if (id == 1)
    {
        proc.getMidiMap().forgetAll();
        // Saved after the links are cleared, so the map being saved is the emptied one. The result
        // goes into the status text.
        const bool saved = proc.getMidiMap().saveDefault();
        showStatus (velk::morvast::MidiMap::allForgottenStatus (saved) + proc.getMidiMap().takeKeptNote());
    }
    else if (id == 2)
    {
        proc.getMidiMap().cancelLearn();
        showStatus (velk::morvast::MidiMap::learnCancelledStatus);
    }
    else if (id >= 1000 && id <= 1016)
    {
        proc.setMidiChannel (id - 1000);
        settings();
    }
    else if (id == 1020)
    {
        proc.setProgramChangePicksPresets (! proc.programChangePicksPresets());
        settings();
    }
    else if (id == 1041)
    {
        // Looked up again because the pick arrives in a callback, apart from the call that built
        // the menu.
        if (const auto ports = portsDialog())
        {
            ports();
            // Has to follow ports(): it attaches to the dialog that is modal now, and would find
            // none before the opening.
            takeKeysBackAfterDialog();
            showStatus ("MIDI  |  PORTS");
        }
    }
}

// A function set in openPorts takes precedence over the standalone's own dialog. An empty result
// tells the menu that there are no ports to open.
std::function<void()> VelkMorvastEditor::portsDialog() const
{
    if (openPorts)
        return openPorts;
    return velk::morvast::standalonePortsDialog (*this);
}

void VelkMorvastEditor::showMidiLinks()
{
    showMenu (midiLinksMenu(), &header.midiKey, [this] (int id) { midiLinksResult (id); });
}
