// The KIT and SEQ keys: one menu for either half of the score (any factory preset, the user's kit or
// sequence files, the user's presets), each pick taking only that half, and the half's SAVE.

#include "editor/VelkMorvastEditor.h"
#include "ui/widgets/MenuPopup.h"

#include "processor/FactoryPresets.h"
#include "processor/PresetFiles.h"
#include "processor/VelkMorvastProcessor.h"
#include "sound/FactoryParts.h"
#include "sound/UpperCase.h"

#include <algorithm>

namespace
{
// Every text, folder and extension that tells the two halves apart.
struct Half
{
    const char* header;
    const char* myFiles;
    const char* fromPresets;
    const char* saveItem;
    const char* word;        // the status's first field
    const char* stays;       // what the status says is kept
    const char* dialogTitle;
    const char* extension;
    const char* savedIn;
};

const Half& halfOf (bool sequence)
{
    static const Half kit { "KITS  (THE BUILDS, PARTS, CASE; THE PATTERN STAYS)", "MY KITS",
                            "FROM MY PRESETS (THEIR KIT)", "SAVE THIS KIT ...", "KIT", "THE PATTERN STAYS",
                            "Save this kit", ".morvastkit", "MY KITS" };
    static const Half seq { "SEQUENCES  (THE PATTERN, RATE, SWING; THE KIT STAYS)", "MY SEQUENCES",
                            "FROM MY PRESETS (THEIR PATTERN)", "SAVE THIS SEQUENCE ...", "SEQUENCE", "THE KIT STAYS",
                            "Save this sequence", ".morvastseq", "MY SEQUENCES" };
    return sequence ? seq : kit;
}
} // namespace

VelkMorvastEditor::FileMenu VelkMorvastEditor::kitMenu (bool sequence) const
{
    const auto& half = halfOf (sequence);
    const auto& current = sequence ? proc.getScore().sequenceName : proc.getScore().kitName;
    const auto& presets = velk::morvast::getFactoryPresets();

    FileMenu m;
    m.menu.addSectionHeader (half.header);
    addFactoryPresets (m.menu, [&] (int i) { return current == presets[(size_t) i].name; });

    // Half files first, then the presets: one list, whose index is the item's id less firstFileId.
    const auto halfFiles = sequence ? VelkMorvastProcessor::getUserSequenceFiles() : VelkMorvastProcessor::getUserKitFiles();
    const auto presetFiles = VelkMorvastProcessor::getUserPresetFiles();
    m.files.addArray (halfFiles);
    m.files.addArray (presetFiles);

    const auto addSubMenu = [&] (const char* title, int first, int count) {
        if (count == 0)
            return;
        m.menu.addSubMenu (title, velk::morvast::ui::fileItems (m.files, firstFileId, first, count));
    };
    addSubMenu (half.myFiles, 0, halfFiles.size());
    addSubMenu (half.fromPresets, halfFiles.size(), presetFiles.size());

    m.menu.addSeparator();
    m.menu.addItem (saveHalfId, half.saveItem);
    return m;
}

void VelkMorvastEditor::showKitMenu (bool sequence)
{
    auto m = kitMenu (sequence);
    showMenu (std::move (m.menu), sequence ? &header.seqKey : &header.kitKey,
              [this, sequence, files = m.files] (int id) { kitPicked (sequence, id, files); });
}

void VelkMorvastEditor::kitPicked (bool sequence, int id, const juce::Array<juce::File>& files)
{
    if (id == saveHalfId)
    {
        saveHalf (sequence);
        return;
    }

    const auto& presets = velk::morvast::getFactoryPresets();
    if (id >= 1 && id <= (int) presets.size())
    {
        const auto& preset = presets[(size_t) id - 1];
        if (sequence)
        {
            proc.applySequence (preset.values, preset.pattern, preset.name);
        }
        else
        {
            // A factory preset names its parts; a name no factory part has takes the first one.
            const auto& factory = velk::morvast::getFactoryParts();
            velk::morvast::NamedPart parts[velk::morvast::numPads][2];
            for (int pad = 0; pad < velk::morvast::numPads; ++pad)
                for (int body = 0; body < 2; ++body)
                {
                    const int found = velk::morvast::findFactoryPart (preset.partNames[(size_t) (pad * 2 + body)]);
                    parts[pad][body] = factory[(size_t) std::max (0, found)];
                }
            proc.applyKit (preset.values, parts, preset.name);
        }
    }
    else if (id >= firstFileId && id - firstFileId < files.size())
    {
        // Any of the three kinds of file holds a whole score; the half is chosen here. The file is read
        // into a scratch score, so a file that cannot be read changes nothing and says nothing.
        const auto& file = files[id - firstFileId];
        velk::morvast::ParamValues values {};
        VelkMorvastProcessor::Score scratch;
        if (! proc.readPresetFile (file, values, scratch))
            return;
        const auto name = file.getFileNameWithoutExtension();
        if (sequence)
            proc.applySequence (values, scratch.pattern, name);
        else
            proc.applyKit (values, scratch.parts, name);
    }
    else
    {
        return;
    }

    const auto& half = halfOf (sequence);
    const auto& name = sequence ? proc.getScore().sequenceName : proc.getScore().kitName;
    showStatus (velk::morvast::upperCase (juce::String (half.word) + "  |  " + name + "  |  " + half.stays)
                + "  |  UNDO BRINGS BACK WHAT YOU HAD");
}

void VelkMorvastEditor::saveHalf (bool sequence)
{
    const auto& half = halfOf (sequence);
    (sequence ? VelkMorvastProcessor::getUserSequenceFolder() : VelkMorvastProcessor::getUserKitFolder()).createDirectory();
    saveThroughDialog (half.dialogTitle, velk::morvast::proposedHalfFile (proc, sequence), half.extension,
                       [this, sequence, &half] (const juce::File& file) {
                           // The score is not touched: the key takes the name only when the file is chosen.
                           if (velk::morvast::saveHalfFile (proc, file, sequence))
                           {
                               showStatus ("SAVED  |  " + velk::morvast::upperCase (file.getFileNameWithoutExtension()) + "  |  "
                                           + half.savedIn);
                               return true;
                           }
                           showStatus (juce::String (half.word) + "  |  NOT SAVED");
                           return false;
                       });
}
