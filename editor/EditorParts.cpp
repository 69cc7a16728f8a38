// The bench, the parts drawer and the body menu: how the editor strikes the selected pad, shows what
// rings, and puts parts on its bodies (from the factory list, the user's part files, the other body or
// a recording).

#include "editor/VelkMorvastEditor.h"
#include "ui/widgets/MenuPopup.h"

#include <algorithm>
#include <iterator>

#include "processor/VelkMorvastProcessor.h"
#include "sound/FactoryParts.h"
#include "sound/PartFile.h"
#include "sound/SafeFileName.h"
#include "ui/widgets/OwnSteps.h"

using velk::morvast::NamedPart;
using velk::morvast::PadParam;

namespace
{
// Body 0 is A and any other number is B, the same reading as the "body != 0 ? 1 : 0" used
// throughout.
juce::String letterOf (int body) { return body == 0 ? "A" : "B"; }

// The spot's switch: the striker, BODY A and the wire.
constexpr int spotSlots[] = { PadParam::strOn, PadParam::aOn, PadParam::wireOn };

// The two bases split one id space between the body menu's lists: factory part i is 1000 + i, user
// file i is 5000 + i, and 1 to 3 are the plain actions. bodyMenuPicked tests the factory range
// first, so the factory list has to stay within 4000 entries or its ids would run into the user
// files'.
constexpr int factoryIdBase = 1000;
constexpr int userIdBase = 5000;
} // namespace

// Hooks the bench and the drawer up once. The callbacks hold no pad: each reads the selected pad
// from the processor when it runs, so selecting another pad needs no rewiring.
void VelkMorvastEditor::wireBenchAndDrawer()
{
    content.addAndMakeVisible (benchView);
    content.addAndMakeVisible (drawerView);
    // Both make their own steps: the editor's pointer gestures leave their presses alone.
    velk::morvast::ui::markOwnSteps (benchView, velk::morvast::ui::OwnSteps::itself);
    velk::morvast::ui::markOwnSteps (drawerView, velk::morvast::ui::OwnSteps::withChildren);

    benchView.getBuild = [this] { return benchBuild(); };
    benchView.getView = [this] (velk::morvast::View& v) { v = proc.readView(); };
    // The whole pad is struck whichever body was pressed.
    benchView.onStrike = [this] (int, float velocity) { queueHit (velocity, true); };
    // A release travels the same way as a strike, as a hit with velocity 0 and the on flag false.
    benchView.onRelease = [this] (int) { queueHit (0.0f, false); };
    benchView.onDrop = [this] (int body, juce::File file) { makePartFrom (body, file); };
    benchView.onMenu = [this] (int body, juce::Point<int> where) { showBodyMenu (body, where); };
    // The spot number is an index into spotSlots: 0 switches the striker, 1 BODY A, 2 the wire.
    // Any other number is ignored.
    benchView.onSpot = [this] (int spot) {
        if (spot >= 0 && spot < (int) std::size (spotSlots))
            togglePadModule (juce::jlimit (0, velk::morvast::numPads - 1, proc.getHeld().selectedPad), spotSlots[spot]);
    };
    benchView.isBusy = [this] { return proc.isAnalysing(); };

    drawerView.setTooltip ("PARTS: click to hear one on the selected pad (nothing changes); double-click or RETURN to "
                           "put it on the body");
    drawerView.onPick = [this] (const NamedPart& part) { auditionPart (part); };
    drawerView.onOpen = [this] (const NamedPart& part) { openPart (part); };
    // The answer depends on both the selected pad and drawerBody, which is why setDrawerBody and
    // openPart repaint the list after changing what it would return.
    drawerView.getCurrentName = [this] {
        const int pad = juce::jlimit (0, velk::morvast::numPads - 1, proc.getHeld().selectedPad);
        return proc.getHeld().parts[pad][drawerBody != 0 ? 1 : 0].name;
    };
    reloadDrawer();

    drawerAKey.onClick = [this] { setDrawerBody (0); };
    drawerBKey.onClick = [this] { setDrawerBody (1); };
    makePartKey.onClick = [this] { chooseRecording (drawerBody); };
    for (auto* key : { &drawerAKey, &drawerBKey, &makePartKey })
        key->setEnabled (true);
}

// Gathers what the bench draws for the selected pad: the names and parts from the held score, the
// switches and types from the raw parameters. partA and partB are addresses inside the held score,
// not copies, so a Build must not be kept past a change to those parts.
velk::morvast::ui::BenchView::Build VelkMorvastEditor::benchBuild() const
{
    const auto& held = proc.getHeld();
    const int pad = juce::jlimit (0, velk::morvast::numPads - 1, held.selectedPad);
    const auto raw = [&] (int slot) { return proc.rawValue (velk::morvast::padIndex (pad, slot)); };

    velk::morvast::ui::BenchView::Build b;
    b.nameA = held.parts[pad][0].name;
    b.nameB = held.parts[pad][1].name;
    b.textA = velk::morvast::describePart (held.parts[pad][0].part);
    b.textB = velk::morvast::describePart (held.parts[pad][1].part);
    b.partA = &held.parts[pad][0].part;
    b.partB = &held.parts[pad][1].part;
    b.strikerType = (int) raw (PadParam::striker);
    b.wireType = (int) raw (PadParam::wire);
    b.pad = held.selectedPad;
    // Switches are read as floats, and above 0.5 counts as on.
    b.strikerOn = raw (PadParam::strOn) > 0.5f;
    b.bodyAOn = raw (PadParam::aOn) > 0.5f;
    b.wireOn = raw (PadParam::wireOn) > 0.5f;
    b.padOn = raw (PadParam::on) > 0.5f;
    b.hardness = raw (PadParam::hard);
    return b;
}

void VelkMorvastEditor::queueHit (float velocity, bool on)
{
    proc.hit (juce::jlimit (0, velk::morvast::numPads - 1, proc.getHeld().selectedPad), velocity, on);
}

// Plays the part through the processor at velocity 0.8 without calling setPart, so the pad keeps
// the part it holds.
void VelkMorvastEditor::auditionPart (const NamedPart& part)
{
    const int pad = juce::jlimit (0, velk::morvast::numPads - 1, proc.getHeld().selectedPad);
    proc.audition (part.part, drawerBody != 0 ? 1 : 0, pad, 0.8f);
}

// Puts the part on the body the drawer points at. The status counts pads from 1, so pad 0 with
// drawerBody 1 reads "ON PAD 1 B".
void VelkMorvastEditor::openPart (const NamedPart& part)
{
    const int pad = juce::jlimit (0, velk::morvast::numPads - 1, proc.getHeld().selectedPad);
    const int body = drawerBody != 0 ? 1 : 0;
    proc.setPart (pad, body, part);
    showStatus ("PART  |  " + part.name + " ON PAD " + juce::String (pad + 1) + " " + letterOf (body)
                + "  |  UNDO TAKES IT BACK");
    drawerView.list.repaint();
}

// Reads the user's part files again. It runs once at wiring and then after a part is saved or
// made, so new files show up in the drawer.
void VelkMorvastEditor::reloadDrawer()
{
    drawerView.reload (VelkMorvastProcessor::getUserPartFiles());
}

// The keys are set without notification, so they only mirror drawerBody and set off no further
// change.
void VelkMorvastEditor::setDrawerBody (int body)
{
    drawerBody = body != 0 ? 1 : 0;
    drawerAKey.setToggleState (drawerBody == 0, juce::dontSendNotification);
    drawerBKey.setToggleState (drawerBody == 1, juce::dontSendNotification);
    drawerView.list.repaint();
}

// Body menu --------------------------------------------------------------------------------------------

juce::PopupMenu VelkMorvastEditor::buildBodyMenu (int pad, int body, const juce::String& currentName,
                                                  const juce::Array<juce::File>& userFiles)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("PAD " + juce::String (pad + 1) + "  |  BODY " + letterOf (body) + "  |  " + currentName);

    // One submenu per category, in the order the categories first appear in the factory list.
    std::vector<std::pair<juce::String, juce::PopupMenu>> categories;
    const auto& factory = velk::morvast::getFactoryParts();
    for (int i = 0; i < (int) factory.size(); ++i)
    {
        const auto& part = factory[(size_t) i];
        auto found = std::find_if (categories.begin(), categories.end(),
                                   [&] (const auto& c) { return c.first == part.kind; });
        if (found == categories.end())
        {
            // Adding to the vector may move its elements and invalidate iterators, so found is
            // taken again from the end before it is used.
            categories.emplace_back (part.kind, juce::PopupMenu());
            found = std::prev (categories.end());
        }
        // The tick goes by name alone: a part from elsewhere that shares a factory part's name
        // ticks that row too.
        found->second.addItem (factoryIdBase + i, part.name, true, part.name == currentName);
    }
    for (auto& [title, sub] : categories)
        menu.addSubMenu (title, sub);

    // With no user files the submenu is still listed, but disabled.
    menu.addSubMenu ("MY PARTS", velk::morvast::ui::fileItems (userFiles, userIdBase), ! userFiles.isEmpty());

    menu.addSeparator();
    menu.addItem (1, "MAKE A PART FROM A RECORDING ...");
    menu.addItem (2, "SAVE THIS PART TO MY PARTS");
    menu.addItem (3, body == 0 ? "COPY A ONTO B" : "COPY B ONTO A");
    return menu;
}

void VelkMorvastEditor::showBodyMenu (int body, juce::Point<int> where)
{
    const int pad = juce::jlimit (0, velk::morvast::numPads - 1, proc.getHeld().selectedPad);
    const int b = body != 0 ? 1 : 0;
    // This one list both builds the menu and is captured for the answer, so an id still points at
    // the file the user saw even if the folder changes while the menu is open. Pad and body are
    // fixed here in the same way.
    const auto files = VelkMorvastProcessor::getUserPartFiles();
    auto menu = buildBodyMenu (pad, b, proc.getHeld().parts[pad][b].name, files);

    showMenu (std::move (menu), benchView, where, [this, pad, b, files] (int id) { bodyMenuPicked (pad, b, files, id); });
}

// Turns a menu id back into its action. A pad out of range is refused here, not clamped, and an id
// that fits no branch, such as the 0 of a dismissed menu, does nothing.
void VelkMorvastEditor::bodyMenuPicked (int pad, int body, const juce::Array<juce::File>& userFiles, int id)
{
    if (pad < 0 || pad >= velk::morvast::numPads)
        return;
    const int b = body != 0 ? 1 : 0;
    const auto& factory = velk::morvast::getFactoryParts();

    // Id 1002, for example, is factory part 2.
    if (id >= factoryIdBase && id < factoryIdBase + (int) factory.size())
    {
        const auto part = factory[(size_t) (id - factoryIdBase)];
        proc.setPart (pad, b, part);
        showStatus ("PART  |  " + part.name + " ON " + letterOf (b));
    }
    else if (id >= userIdBase && id < userIdBase + userFiles.size())
    {
        NamedPart read;
        // When the file cannot be loaded, the pad keeps its part and no status is shown.
        if (velk::morvast::loadPartFile (userFiles[id - userIdBase], read))
        {
            proc.setPart (pad, b, read);
            showStatus ("PART  |  " + read.name + " ON " + letterOf (b));
        }
    }
    else if (id == 3)
    {
        // Taken by value, so the source does not depend on the held score while setPart changes
        // it. 1 - b is the other body: 0 gives 1, 1 gives 0.
        const auto copy = proc.getHeld().parts[pad][b];
        proc.setPart (pad, 1 - b, copy);
        showStatus ("PART  |  COPIED  |  UNDO TAKES IT BACK");
    }
    else if (id == 2)
    {
        savePart (pad, b);
    }
    else if (id == 1)
    {
        chooseRecording (b);
    }
}

// Returns true only when the file was written. A refused location and a failed write end in the
// same status, and the drawer is reloaded only on success.
bool VelkMorvastEditor::savePart (int pad, int body)
{
    // The name came from a file (a part file's own, a preset's parts), so the file is made from it only
    // through the safe-name helpers and must land directly in the Parts folder.
    const auto named = proc.getHeld().parts[juce::jlimit (0, velk::morvast::numPads - 1, pad)][body != 0 ? 1 : 0];
    const auto folder = velk::morvast::getUserPartFolder();
    const auto file = velk::morvast::freePartFile (folder, named.name, "PART");

    // The stem comes from the file actually chosen, not from the part's name, so the name saved in
    // the part and shown in the status matches the file.
    const auto stem = file.getFileNameWithoutExtension();
    const bool inside = file != juce::File() && file.getParentDirectory() == folder;
    if (! inside || ! velk::morvast::savePartFile (file, stem, named.part))
    {
        showStatus ("PART  |  NOT SAVED");
        return false;
    }
    showStatus ("SAVED  |  " + stem + "  |  MY PARTS");
    reloadDrawer();
    return true;
}

// Recordings -------------------------------------------------------------------------------------------

void VelkMorvastEditor::chooseRecording (int body)
{
    // With no file chooser set there is nothing to ask with, so the call does nothing.
    if (! chooseFile)
        return;
    const int b = body != 0 ? 1 : 0;
    // The answer may arrive after the editor has closed, hence the SafePointer. An empty file, as
    // from a cancelled dialog, or one that no longer exists is dropped. Only the body is fixed
    // beforehand; makePartFrom reads the pad when the file arrives.
    chooseFile ("A recording to make a part from",
                juce::File::getSpecialLocation (juce::File::userMusicDirectory),
                "*.wav;*.aif;*.aiff;*.flac;*.mp3;*.m4a;*.caf", false,
                [safe = juce::Component::SafePointer<VelkMorvastEditor> (this), b] (juce::File file) {
                    if (safe != nullptr && file != juce::File() && file.existsAsFile())
                        safe->makePartFrom (b, file);
                });
}

// Both a file dropped on the bench and one picked in the dialog end up here.
void VelkMorvastEditor::makePartFrom (int body, const juce::File& recording)
{
    // The processor says what it is listening to and what came of it; the editor only brings the drawer
    // up to date when a part was made, and only while it is still open.
    const int pad = juce::jlimit (0, velk::morvast::numPads - 1, proc.getHeld().selectedPad);
    proc.makePartFromFile (pad, body != 0 ? 1 : 0, recording,
                           [safe = juce::Component::SafePointer<VelkMorvastEditor> (this)] (bool ok, juce::String) {
                               if (safe != nullptr && ok)
                                   safe->reloadDrawer();
                           });
}
