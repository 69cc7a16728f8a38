// The header's preset keys: the preset menu (factory presets by category, then MY PRESETS), stepping
// through the factory presets, and SAVE with its dialog. The kit and sequence keys share the factory
// section and the save dialog (EditorKits.cpp).

#include "editor/VelkMorvastEditor.h"
#include "ui/widgets/MenuPopup.h"

#include "processor/FactoryPresets.h"
#include "processor/PresetFiles.h"
#include "processor/VelkMorvastProcessor.h"
#include "sound/SafeFileName.h"
#include "sound/UpperCase.h"

namespace
{
const juce::String undoHint ("  |  UNDO BRINGS BACK WHAT YOU HAD");
} // namespace

void VelkMorvastEditor::configurePresetKeys()
{
    header.prevKey.onClick = [this] { stepPreset (-1); };
    header.nextKey.onClick = [this] { stepPreset (+1); };
    header.presetBox.onClick = [this] { showPresetMenu(); };
    header.saveKey.onClick = [this] { savePreset(); };
    header.kitKey.onClick = [this] { showKitMenu (false); };
    header.seqKey.onClick = [this] { showKitMenu (true); };
    for (juce::Component* key : std::initializer_list<juce::Component*> { &header.prevKey, &header.nextKey,
                                                                           &header.presetBox, &header.saveKey,
                                                                           &header.kitKey, &header.seqKey })
        key->setEnabled (true);
}

void VelkMorvastEditor::addFactoryPresets (juce::PopupMenu& menu, const std::function<bool (int)>& ticked)
{
    const auto& presets = velk::morvast::getFactoryPresets();
    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& category = presets[i].category;
        if (i == 0 || category != presets[i - 1].category)
            menu.addSectionHeader (category == "INIT" ? juce::String ("A CARDBOARD BOX") : category);
        menu.addItem ((int) i + 1, presets[i].name, true, ticked ((int) i));
    }
}

VelkMorvastEditor::FileMenu VelkMorvastEditor::presetMenu() const
{
    FileMenu m;
    const auto& score = proc.getScore();
    const auto& presets = velk::morvast::getFactoryPresets();
    addFactoryPresets (m.menu, [&] (int i) {
        return i == score.currentProgram && score.presetName == presets[(size_t) i].name;
    });

    m.files = VelkMorvastProcessor::getUserPresetFiles();
    if (! m.files.isEmpty())
        m.menu.addSubMenu ("MY PRESETS", velk::morvast::ui::fileItems (m.files, firstFileId));
    return m;
}

void VelkMorvastEditor::showPresetMenu()
{
    auto m = presetMenu();
    showMenu (std::move (m.menu), &header.presetBox, [this, files = m.files] (int id) { presetPicked (id, files); });
}

void VelkMorvastEditor::presetPicked (int id, const juce::Array<juce::File>& files)
{
    if (id <= 0)
        return;
    if (id < firstFileId)
    {
        if (id > (int) velk::morvast::getFactoryPresets().size())
            return;
        proc.loadFactoryPreset (id - 1);
        showStatus ("PRESET  |  " + velk::morvast::upperCase (proc.getScore().presetName) + undoHint);
        return;
    }
    const int j = id - firstFileId;
    if (j >= files.size())
        return;
    // A file that is gone or no preset changes nothing and says nothing.
    if (proc.loadUserPreset (files[j]))
        showStatus ("PRESET  |  " + velk::morvast::upperCase (files[j].getFileNameWithoutExtension()));
}

void VelkMorvastEditor::stepPreset (int delta)
{
    const int n = (int) velk::morvast::getFactoryPresets().size();
    const int next = ((proc.getScore().currentProgram + delta) % n + n) % n;
    proc.loadFactoryPreset (next);
    showStatus ("PRESET  |  " + velk::morvast::upperCase (proc.getScore().presetName) + undoHint);
}

void VelkMorvastEditor::savePreset()
{
    VelkMorvastProcessor::getUserPresetFolder().createDirectory();
    saveThroughDialog ("Save this bench", velk::morvast::proposedPresetFile (proc), ".morvast",
                       [this] (const juce::File& file) {
                           // The writer names the score after the file, and keeps the old name when it fails.
                           if (velk::morvast::savePresetFile (proc, file))
                           {
                               showStatus ("SAVED  |  " + velk::morvast::upperCase (file.getFileNameWithoutExtension())
                                           + "  |  MY PRESETS");
                               return true;
                           }
                           showStatus ("PRESET  |  NOT SAVED");
                           return false;
                       });
}

juce::String VelkMorvastEditor::renamedNote (const juce::File& chosen, const juce::File& written,
                                             const juce::String& extension)
{
    // What was typed, with the kind's extension in place of any other: the answer's path below the
    // folder the file went to.
    const auto typed = chosen.withFileExtension (extension)
                           .getRelativePathFrom (written.getParentDirectory())
                           .dropLastCharacters (extension.length());
    const auto name = written.getFileNameWithoutExtension();
    if (typed == name)
        return {};

    // Control characters are named, not shown: they would show as nothing, or as a box.
    const auto visible = velk::morvast::withoutControlCharacters (typed);
    juce::String dropped;
    for (auto c : visible)
        if (! name.containsChar (c) && ! dropped.containsChar (c) && ! juce::CharacterFunctions::isWhitespace (c))
            dropped << c;
    juce::StringArray shown;
    for (auto c : dropped)
        shown.add (juce::String::charToString (c));
    if (visible != typed)
        shown.add ("CONTROL CHARACTERS");
    if (shown.isEmpty())
        return "  |  NAME CHANGED TO FIT A FILE NAME";
    return "  |  NAME CHANGED: A FILE NAME CANNOT HOLD  " + shown.joinIntoString (" ");
}

void VelkMorvastEditor::saveThroughDialog (const juce::String& title, const juce::File& proposed,
                                           const juce::String& extension, std::function<bool (const juce::File&)> write)
{
    if (! chooseFile)
        return;
    auto done = [safe = juce::Component::SafePointer<VelkMorvastEditor> (this), extension,
                 write = std::move (write)] (juce::File chosen) {
        if (safe == nullptr || chosen == juce::File())
            return;
        // The typed name becomes one file in the folder the dialog showed (a "/" typed into it makes no
        // subfolder the menus would never look into), with the kind's extension.
        const auto file = velk::morvast::typedFileInFolder (chosen, extension, "INIT");
        if (file == juce::File())
            return;
        auto writeAndSay = [safe, file, write, note = renamedNote (chosen, file, extension)] {
            if (write (file) && note.isNotEmpty() && safe != nullptr)
                safe->showStatus (safe->getStatusText() + note);
        };
        // The dialog does not warn about an existing file: it is asked about here, in the window's own
        // words, whether it was picked in the dialog or is what a typed name turned into.
        if (! file.exists())
        {
            writeAndSay();
            return;
        }
        if (safe->askYesNo)
            safe->askYesNo ("REPLACE " + velk::morvast::upperCase (file.getFileNameWithoutExtension()) + "?",
                           [safe, writeAndSay] (bool yes) {
                               if (safe != nullptr && yes)
                                   writeAndSay();
                           });
    };
    chooseFile (title, proposed, "*" + extension, true, std::move (done));
}
