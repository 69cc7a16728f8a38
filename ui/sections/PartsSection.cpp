// PARTS' zone: the drawer and its keys, hearing a part on the selected pad and putting it on a body,
// the user's part files, and the parts made from recordings.

#include "ui/sections/PartsSection.h"

#include "sound/PartFile.h"
#include "sound/SafeFileName.h"
#include "ui/look/LookAndFeel.h"
#include "ui/sections/InstrumentDoors.h"
#include "ui/widgets/OwnSteps.h"

namespace velk::morvast::ui
{
namespace
{
juce::String letterOf (int body) { return body == 0 ? "A" : "B"; }
} // namespace

PartsSection::PartsSection (PartsInstrument& doors, WindowSeams seams) : instrument (doors), window (std::move (seams))
{
    // Clicks on the zone's own space fall through to the window (its module menu); the panel's outline
    // lies just outside the bounds, where the window painted it before.
    setInterceptsMouseClicks (false, true);
    setPaintingIsUnclipped (true);

    for (auto* key : { &drawerAKey, &drawerBKey })
    {
        key->setClickingTogglesState (true);
        key->setRadioGroupId (77);
        addAndMakeVisible (key);
    }
    drawerAKey.setToggleState (true, juce::dontSendNotification);
    drawerAKey.setTooltip ("The drawer works on BODY A");
    drawerBKey.setTooltip ("The drawer works on BODY B (turn the WIRE on to hear it)");
    makePartKey.setTooltip ("MAKE A PART from a recording (any sound file): it is listened to once, its modes and touch "
                            "kept in MY PARTS, and it goes on the body. The recording itself is never touched. You can "
                            "also drop a file on the bench");
    addAndMakeVisible (makePartKey);
    // No key takes the keyboard: RETURN or the arrows must never press one outside a step.
    for (auto* key : { &drawerAKey, &drawerBKey, &makePartKey })
    {
        key->setWantsKeyboardFocus (false);
        key->setMouseClickGrabsKeyboardFocus (false);
    }
    drawerAKey.onClick = [this] { setDrawerBody (0); };
    drawerBKey.onClick = [this] { setDrawerBody (1); };
    makePartKey.onClick = [this] { chooseRecording (drawerBody); };

    addAndMakeVisible (drawerView);
    // It makes its own steps: the editor's pointer gestures leave its presses alone.
    markOwnSteps (drawerView, OwnSteps::withChildren);
    drawerView.setTooltip ("PARTS: click to hear one on the selected pad (nothing changes); double-click or RETURN to "
                           "put it on the body");
    drawerView.onPick = [this] (const NamedPart& part) { auditionPart (part); };
    drawerView.onOpen = [this] (const NamedPart& part) { openPart (part); };
    drawerView.getCurrentName = [this] { return instrument.getScore().parts[selectedPad()][drawerBody != 0 ? 1 : 0].name; };
    reloadDrawer();
}

void PartsSection::resized()
{
    const int w = getWidth();
    makePartKey.setBounds (w - 116, 6, 104, 20);
    drawerBKey.setBounds (makePartKey.getX() - 32, 6, 24, 20);
    drawerAKey.setBounds (drawerBKey.getX() - 26, 6, 24, 20);
    drawerView.setBounds (8, 32, w - 16, getHeight() - 40);
}

void PartsSection::paint (juce::Graphics& g)
{
    if (const auto* laf = dynamic_cast<const velk::morvast::ui::LookAndFeel*> (&getLookAndFeel()))
        laf->drawPanel (g, getLocalBounds().toFloat(), 0.0f, "10  PARTS");
}

void PartsSection::tick()
{
    const auto& score = instrument.getScore();
    const auto key = score.parts[selectedPad()][juce::jlimit (0, 1, drawerBody)].name + juce::String (score.selectedPad);
    if (key != shownDrawerKey)
    {
        shownDrawerKey = key;
        repaint();
    }
}

int PartsSection::selectedPad() const
{
    return juce::jlimit (0, numPads - 1, instrument.getScore().selectedPad);
}

void PartsSection::auditionPart (const NamedPart& part)
{
    instrument.audition (part.part, drawerBody != 0 ? 1 : 0, selectedPad(), 0.8f);
}

void PartsSection::openPart (const NamedPart& part)
{
    const int pad = selectedPad();
    const int body = drawerBody != 0 ? 1 : 0;
    instrument.setPart (pad, body, part);
    window.showStatus ("PART  |  " + part.name + " ON PAD " + juce::String (pad + 1) + " " + letterOf (body)
                       + "  |  UNDO TAKES IT BACK");
    drawerView.list.repaint();
}

void PartsSection::reloadDrawer()
{
    drawerView.reload (instrument.userPartFiles());
}

void PartsSection::setDrawerBody (int body)
{
    drawerBody = body != 0 ? 1 : 0;
    drawerAKey.setToggleState (drawerBody == 0, juce::dontSendNotification);
    drawerBKey.setToggleState (drawerBody == 1, juce::dontSendNotification);
    drawerView.list.repaint();
}

bool PartsSection::savePart (int pad, int body)
{
    // The name came from a file (a part file's own, a preset's parts), so the file is made from it only
    // through the safe-name helpers and must land directly in the Parts folder.
    const auto named = instrument.getScore().parts[juce::jlimit (0, numPads - 1, pad)][body != 0 ? 1 : 0];
    const auto folder = getUserPartFolder();
    const auto file = freePartFile (folder, named.name, "PART");

    const auto stem = file.getFileNameWithoutExtension();
    const bool inside = file != juce::File() && file.getParentDirectory() == folder;
    if (! inside || ! savePartFile (file, stem, named.part))
    {
        window.showStatus ("PART  |  NOT SAVED");
        return false;
    }
    window.showStatus ("SAVED  |  " + stem + "  |  MY PARTS");
    reloadDrawer();
    return true;
}

// Recordings -------------------------------------------------------------------------------------------

void PartsSection::chooseRecording (int body)
{
    if (! window.chooseFile)
        return;
    const int b = body != 0 ? 1 : 0;
    window.chooseFile ("A recording to make a part from", juce::File::getSpecialLocation (juce::File::userMusicDirectory),
                       "*.wav;*.aif;*.aiff;*.flac;*.mp3;*.m4a;*.caf", false,
                       [safe = juce::Component::SafePointer<PartsSection> (this), b] (juce::File file) {
                           if (safe != nullptr && file != juce::File() && file.existsAsFile())
                               safe->makePartFrom (b, file);
                       });
}

void PartsSection::makePartFrom (int body, const juce::File& recording)
{
    // The instrument says what it is listening to and what came of it; the section only brings the drawer
    // up to date when a part was made, and only while it is still there.
    instrument.makePartFromFile (selectedPad(), body != 0 ? 1 : 0, recording,
                                 [safe = juce::Component::SafePointer<PartsSection> (this)] (bool ok, juce::String) {
                                     if (safe != nullptr && ok)
                                         safe->reloadDrawer();
                                 });
}

} // namespace velk::morvast::ui
