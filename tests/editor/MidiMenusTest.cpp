/*
 * Checks the MIDI menus in two halves: the builders are read as rows of ids and texts, and the
 * result handlers are called with an id as if that row had been picked. The effects are then read
 * from the processor's MIDI map, its settings, the map file and the status text. Most tests first
 * make links through bind(), which sends a real controller message. The ids are the contract
 * between a builder and its handler, so a change to one side has to be matched on the other.
 */
#include "EditorRig.h"
#include "MenuRig.h"

#include "ui/widgets/MidiMenus.h"

using namespace velk::morvast;
using velk::morvast::MidiMap;
using velk::test::EditorRig;
using velk::test::MenuCatcher;
using velk::test::rowsOf;
using velk::test::rowWithId;

namespace
{
// Binds a controller to a target the way the instrument does: learn armed, the controller arrives.
void bind (VelkMorvastProcessor& p, int target, int channel, int cc)
{
    // An ASSERT in a helper leaves only the helper: after a failure here the calling test is
    // marked failed but still runs on.
    ASSERT_TRUE (p.getMidiMap().armLearn (target));
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (channel, cc, 64), 0);
    p.getMidiMap().handleMidi (midi);
    // The slot is checked only after the pending work has been taken, as the last step of
    // learning.
    p.getMidiMap().takePending();
    ASSERT_EQ (p.getMidiMap().getSlotTarget (MidiMap::slotOf (channel, cc)), target);
}

// Stands a file where the map's folder should be, so the map cannot be written (tests run as root,
// so a read-only folder would not stop it).
struct BlockedMapFolder
{
    explicit BlockedMapFolder (VelkMorvastProcessor& p) : folder (p.getMidiMap().defaultFile().getParentDirectory())
    {
        // The directory has to go first, since a file cannot take its name while it exists; the
        // parent is then created so that the file can be written.
        folder.deleteRecursively();
        folder.getParentDirectory().createDirectory();
        EXPECT_TRUE (folder.replaceWithText ("not a folder"));
    }
    // Removing the file frees the name again, so a later save can create its folder.
    ~BlockedMapFolder() { folder.deleteFile(); }
    juce::File folder;
};

struct Said
{
    // The callback points back at this object, which therefore has to outlive every use of it.
    ui::StatusCallback callback() { return [this] (const juce::String& s) { texts.add (s); }; }
    juce::String last() const { return texts.isEmpty() ? juce::String() : texts[texts.size() - 1]; }
    juce::StringArray texts;
};

const int swingTarget = GlobalParam::swing;
const int outputTarget = GlobalParam::output;
// Pads count from 0 here and from 1 in the menus: index 2 is the pad shown as "3 TUNE".
const int tune3 = 2 * paramsPerPad + PadParam::tune;
} // namespace

// Three targets, only the second bound (channel 3, controller 7: slot 263): a learn row each, a forget
// row for the second only, CANCEL while learn is armed.
TEST (MidiMenus, ListMenuRowsAndIds)
{
    EditorRig rig;
    auto& p = rig.p();
    bind (p, outputTarget, 3, 7);
    // Slots run through 128 controllers per channel: (3 - 1) * 128 + 7 = 263.
    ASSERT_EQ (MidiMap::slotOf (3, 7), 263);
    const std::vector<int> targets { swingTarget, outputTarget, tune3 };

    // The unarmed pass has to come first, because nothing in the loop disarms learn again.
    for (bool learning : { false, true })
    {
        if (learning)
            p.getMidiMap().armLearn (swingTarget);
        const auto rows = rowsOf (ui::midiListMenu (p, targets, "THE TITLE"));
        std::vector<int> ids;
        for (const auto& r : rows)
        {
            EXPECT_TRUE (r.enabled);
            EXPECT_FALSE (r.ticked);
            if (! r.header)
                ids.push_back (r.id);
        }
        EXPECT_EQ (rows[0].text, "THE TITLE  |  MIDI");
        EXPECT_TRUE (rows[0].header);
        // The target at index i has learn id 100 + 2 * i and forget id 101 + 2 * i. OUTPUT at
        // index 1 gets 102 and 103; 101 and 105 are absent because their targets have no link. Ids
        // stay tied to the position, whichever rows are left out.
        const std::vector<int> expected = learning ? std::vector<int> { 100, 102, 103, 104, 3 }
                                                   : std::vector<int> { 100, 102, 103, 104 };
        EXPECT_EQ (ids, expected);
        EXPECT_EQ (rowWithId (rows, 100)->text, "MIDI LEARN SWING  -  then move a knob or fader on your controller");
        EXPECT_EQ (rowWithId (rows, 103)->text, "FORGET MIDI OUTPUT  (CC 7, channel 3)");
        EXPECT_EQ (rowWithId (rows, 104)->text, "MIDI LEARN 3 TUNE  -  then move a knob or fader on your controller");
        if (learning)
        {
            EXPECT_EQ (rowWithId (rows, 3)->text, "CANCEL MIDI LEARN");
        }
    }
}

// Learn arms (replacing what was armed), cancel disarms, forget frees every slot of its target and
// rewrites the map file; ids outside the rows do nothing.
TEST (MidiMenus, ListMenuResults)
{
    EditorRig rig;
    auto& p = rig.p();
    bind (p, outputTarget, 3, 7);
    // A second link to the same target shows that forgetting frees both slots, while the swing
    // link below has to survive.
    bind (p, outputTarget, 9, 1);
    bind (p, swingTarget, 1, 20);
    const std::vector<int> targets { swingTarget, outputTarget, tune3 };
    Said said;

    // 104 is 100 + 2 * 2, the learn row of the target at index 2.
    ui::midiListResult (p, targets, 104, said.callback());
    EXPECT_EQ (p.getMidiMap().getLearnTarget(), tune3);
    EXPECT_EQ (said.last(), "MIDI LEARN  |  3 TUNE  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER");
    ui::midiListResult (p, targets, 100, said.callback());
    EXPECT_EQ (p.getMidiMap().getLearnTarget(), swingTarget);
    ui::midiListResult (p, targets, 3, said.callback());
    EXPECT_FALSE (p.getMidiMap().isLearning());
    EXPECT_EQ (said.last(), "MIDI LEARN  |  CANCELLED");

    const auto file = p.getMidiMap().defaultFile();
    // With the old file gone, finding one afterwards proves that the forget wrote it.
    file.deleteFile();
    ui::midiListResult (p, targets, 103, said.callback());
    EXPECT_EQ (ui::firstSlotOf (p, outputTarget), -1);
    EXPECT_EQ (p.getMidiMap().getSlotTarget (MidiMap::slotOf (1, 20)), swingTarget);
    EXPECT_EQ (said.last(), "MIDI  |  OUTPUT  |  FORGOTTEN");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getFileName(), "MIDI Map.xml");
    const auto text = file.loadFileAsString();
    // The quotes make the search match a whole id, not a part of a longer one.
    EXPECT_TRUE (text.contains ("\"" + getParamSpec (swingTarget).id + "\"")) << text;
    EXPECT_FALSE (text.contains ("\"" + getParamSpec (outputTarget).id + "\"")) << text;

    const int count = said.texts.size();
    // 0 is what a dismissed menu answers, and 99 lies just below the first row. 106 and 107 would
    // be the pair of a fourth target, at index 3, so they test the upper bound against a list of
    // three.
    for (int id : { 0, -1, 1, 99, 106, 107, 1000 })
        ui::midiListResult (p, targets, id, said.callback());
    EXPECT_EQ (said.texts.size(), count);
    EXPECT_FALSE (p.getMidiMap().isLearning());
    EXPECT_EQ (p.getMidiMap().getSlotTarget (MidiMap::slotOf (1, 20)), swingTarget);

    // No status callback: the action is still done.
    ui::midiListResult (p, targets, 100, {});
    // Learn was checked to be off just above, so this call alone has armed it.
    EXPECT_EQ (p.getMidiMap().getLearnTarget(), swingTarget);
}

// A forget whose map file cannot be written says so.
TEST (MidiMenus, ForgetThatCannotBeSavedSaysSo)
{
    EditorRig rig;
    auto& p = rig.p();
    bind (p, outputTarget, 3, 7);
    // The block goes up after the link is made and stays for both halves of the test.
    BlockedMapFolder blocked (p);
    Said said;
    ui::midiTargetResult (p, outputTarget, "OUTPUT", 2, said.callback());
    // The link is gone from memory even though the write failed; only the message differs.
    EXPECT_EQ (ui::firstSlotOf (p, outputTarget), -1);
    EXPECT_EQ (said.last(), "MIDI  |  OUTPUT  |  NOT SAVED");

    bind (p, swingTarget, 1, 1);
    // In the header menu id 1 forgets all links, whereas in the one-target menu it arms learn.
    rig.e().midiLinksResult (1);
    EXPECT_TRUE (p.getMidiMap().getLinks().empty());
    EXPECT_EQ (rig.e().getStatusText(), "MIDI LEARN  |  LINKS NOT SAVED");
}

// The one-target menu: learn, forget naming the first bound slot, cancel while armed; the name is the
// one worked out when the menu opened.
TEST (MidiMenus, OneTargetMenu)
{
    EditorRig rig;
    auto& p = rig.p();
    auto rows = rowsOf (ui::midiTargetMenu (p, outputTarget));
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_EQ (rows[0].text, "OUTPUT  |  MIDI");
    EXPECT_EQ (rows[1].id, 1);
    EXPECT_EQ (rows[1].text, "MIDI LEARN  -  then move a knob or fader on your controller");

    // The channel 9 link is made first, yet the row below names channel 3: the order of binding
    // does not decide which slot is named.
    bind (p, outputTarget, 9, 1);
    bind (p, outputTarget, 3, 7);
    // Learn is armed for another target, and OUTPUT's menu still offers the cancel row.
    p.getMidiMap().armLearn (swingTarget);
    rows = rowsOf (ui::midiTargetMenu (p, outputTarget));
    ASSERT_EQ (rows.size(), 4u);
    EXPECT_EQ (rows[2].id, 2);
    EXPECT_EQ (rows[2].text, "FORGET MIDI  (CC 7, channel 3)");
    EXPECT_EQ (rows[3].id, 3);
    EXPECT_EQ (rows[3].text, "CANCEL MIDI LEARN");

    Said said;
    ui::midiTargetResult (p, outputTarget, "OUTPUT", 1, said.callback());
    EXPECT_EQ (p.getMidiMap().getLearnTarget(), outputTarget);
    EXPECT_EQ (said.last(), "MIDI LEARN  |  OUTPUT  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER");
    ui::midiTargetResult (p, outputTarget, "OUTPUT", 3, said.callback());
    EXPECT_FALSE (p.getMidiMap().isLearning());
    ui::midiTargetResult (p, outputTarget, "OUTPUT", 2, said.callback());
    EXPECT_TRUE (p.getMidiMap().getLinks().empty());
    EXPECT_EQ (said.last(), "MIDI  |  OUTPUT  |  FORGOTTEN");
    ui::midiTargetResult (p, outputTarget, "OUTPUT", 4, said.callback());
    // Learn, cancel and forget each said one thing; the unknown id 4 added nothing.
    EXPECT_EQ (said.texts.size(), 3);
}

// The header menu with no links and with 50.
TEST (MidiMenus, HeaderMenuLinks)
{
    EditorRig rig;
    auto& p = rig.p();
    auto rows = rowsOf (rig.e().midiLinksMenu());
    EXPECT_EQ (rows[0].text, "Right-click any knob or switch > MIDI LEARN");
    EXPECT_EQ (rows[1].text, "Nothing learned yet");
    EXPECT_FALSE (rows[1].enabled);
    ASSERT_NE (rowWithId (rows, 1), nullptr);
    // The forget-all row is present but disabled without links, while the cancel row is left out
    // altogether until learn is armed.
    EXPECT_FALSE (rowWithId (rows, 1)->enabled);
    EXPECT_EQ (rowWithId (rows, 2), nullptr);

    for (int i = 0; i < 50; ++i)
        bind (p, i, 1 + i / 100, i % 100);
    p.getMidiMap().armLearn (swingTarget);
    rows = rowsOf (rig.e().midiLinksMenu());
    int linkRows = 0;
    for (const auto& r : rows)
        if (r.text.startsWith ("CC "))
            ++linkRows;
    // The list stops at 48 links: row 0 is the hint, rows 1 to 48 are links, row 49 counts the
    // remaining 50 - 48 = 2, and row 50 is the separator.
    EXPECT_EQ (linkRows, 48);
    EXPECT_EQ (rows[1].text, "CC 0  ch 1   >   " + MidiMap::describeTarget (0));
    EXPECT_EQ (rows[49].text, "... and 2 more");
    EXPECT_EQ (rows[49].id, -1);
    EXPECT_TRUE (rows[50].separator);
    EXPECT_TRUE (rowWithId (rows, 1)->enabled);
    EXPECT_EQ (rowWithId (rows, 2)->text, "CANCEL MIDI LEARN");

    rig.e().midiLinksResult (2);
    EXPECT_FALSE (p.getMidiMap().isLearning());
    EXPECT_EQ (rig.e().getStatusText(), "MIDI LEARN  |  CANCELLED");
    rig.e().midiLinksResult (1);
    EXPECT_TRUE (p.getMidiMap().getLinks().empty());
    EXPECT_EQ (rig.e().getStatusText(), "MIDI LEARN  |  ALL LINKS FORGOTTEN");
    EXPECT_TRUE (p.getMidiMap().defaultFile().existsAsFile());
}

// The input channel and program change: ticks follow the settings, and the status line shows the new state.
TEST (MidiMenus, ChannelAndProgramChange)
{
    EditorRig rig;
    auto& p = rig.p();
    struct Row
    {
        int id;
        int channel;
        bool programChange;
        const char* status;
        const char* submenu;
    };
    // The rows run in order on one editor, and each starts from the state the last one left. Ids
    // 1000 to 1016 set channel id - 1000, with 0 for OMNI; 1020 flips program change, so its first
    // pick turns it off and its second turns it on again.
    const Row rows[] = {
        { 1003, 3, true, "MIDI  |  CHANNEL 3  |  PROGRAM CHANGE ON", "LISTENS ON:  3" },
        { 1020, 3, false, "MIDI  |  CHANNEL 3  |  PROGRAM CHANGE OFF", "LISTENS ON:  3" },
        { 1016, 16, false, "MIDI  |  CHANNEL 16  |  PROGRAM CHANGE OFF", "LISTENS ON:  16" },
        { 1020, 16, true, "MIDI  |  CHANNEL 16  |  PROGRAM CHANGE ON", "LISTENS ON:  16" },
        { 1000, 0, true, "MIDI  |  CHANNEL OMNI  |  PROGRAM CHANGE ON", "LISTENS ON:  OMNI" },
    };
    for (const auto& row : rows)
    {
        rig.e().midiLinksResult (row.id);
        EXPECT_EQ (p.getMidiChannel(), row.channel) << row.id;
        EXPECT_EQ (p.programChangePicksPresets(), row.programChange) << row.id;
        EXPECT_EQ (rig.e().getStatusText(), row.status) << row.id;
        // The channel rows sit in a submenu, so the rows are read with submenus included.
        const auto menu = rowsOf (rig.e().midiLinksMenu(), true);
        int ticked = 0;
        for (const auto& r : menu)
            if (r.id >= 1000 && r.id <= 1016 && r.ticked)
            {
                ++ticked;
                EXPECT_EQ (r.id, 1000 + row.channel);
            }
        // Exactly one channel row may be ticked; the check in the loop alone would also pass with
        // none.
        EXPECT_EQ (ticked, 1);
        EXPECT_EQ (rowWithId (menu, 1020)->ticked, row.programChange);
        bool found = false;
        for (const auto& r : menu)
            found = found || (r.submenu && r.text == row.submenu);
        EXPECT_TRUE (found) << row.submenu;
    }
    // rowWithId points into the temporary vector, which lives only to the end of this statement.
    EXPECT_EQ (rowWithId (rowsOf (rig.e().midiLinksMenu(), true), 1000)->text, "OMNI  (every channel)");
    EXPECT_EQ (rowWithId (rowsOf (rig.e().midiLinksMenu(), true), 1007)->text, "CHANNEL 7");
}

// PORTS opens the standalone's device dialog only where the standalone's holder exists; a host routes MIDI.
TEST (MidiMenus, PortsOnlyInTheStandalone)
{
    EditorRig rig;
    EXPECT_FALSE ((bool) rig.e().openPorts);   // no standalone window in a test program
    auto rows = rowsOf (rig.e().midiLinksMenu());
    EXPECT_EQ (rowWithId (rows, 1041), nullptr);
    ASSERT_NE (rowWithId (rows, 1063), nullptr);
    EXPECT_EQ (rowWithId (rows, 1063)->text, "PORTS: the host's (in a DAW the host routes MIDI)");
    EXPECT_FALSE (rowWithId (rows, 1063)->enabled);
    // Neither the disabled row's id nor the absent row's id does anything while openPorts is
    // empty.
    rig.e().midiLinksResult (1063);
    rig.e().midiLinksResult (1041);
    EXPECT_TRUE (rig.e().getStatusText().isEmpty());

    int opened = 0;
    // Setting the function is enough to change the menu: the next one built swaps row 1063 for
    // 1041.
    rig.e().openPorts = [&] { ++opened; };
    rows = rowsOf (rig.e().midiLinksMenu());
    EXPECT_EQ (rowWithId (rows, 1063), nullptr);
    EXPECT_EQ (rowWithId (rows, 1041)->text, "PORTS ...  (the standalone's audio and MIDI devices)");
    rig.e().midiLinksResult (1041);
    EXPECT_EQ (opened, 1);
    EXPECT_EQ (rig.e().getStatusText(), "MIDI  |  PORTS");
}

// The header's MIDI key opens its menu at the key; the answer lands while the editor lives, not after.
TEST (MidiMenus, MidiKeyOpensTheHeaderMenu)
{
    EditorRig rig;
    // The catcher has to be in place before the click, or a real pop-up would be opened.
    MenuCatcher menus;
    velk::test::Pointer pointer (rig.e());
    pointer.click (rig.e().header.midiKey);
    ASSERT_EQ (menus.shown.size(), 1u);
    EXPECT_EQ (menus.shown[0].anchor, &rig.e().header.midiKey);
    EXPECT_EQ (menus.lastHeader(), "Right-click any knob or switch > MIDI LEARN");
    menus.shown[0].answer (1003);
    EXPECT_EQ (rig.p().getMidiChannel(), 3);
    // Only the editor goes; the processor stays, so the channel can still be read. The answer 1005
    // would have set channel 5.
    rig.editor.reset();
    menus.shown[0].answer (1005);
    EXPECT_EQ (rig.p().getMidiChannel(), 3);
}
