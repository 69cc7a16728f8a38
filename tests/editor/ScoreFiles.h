#pragma once

#include <vector>
#include <gtest/gtest.h>

#include "editor/VelkMorvastEditor.h"
#include "processor/PresetFiles.h"
#include "processor/VelkMorvastProcessor.h"
#include "sound/FactoryParts.h"
#include "support/ProcessorFixture.h"

// What the preset, kit and sequence tests share: the user's folders emptied, sounds unlike the
// default one written into files by the real writers, and a menu read back row by row.
namespace velk::test
{

// The product's user folders start empty (a run of several tests shares one scratch HOME).
inline void emptyUserFolders()
{
    VelkMorvastProcessor::getUserPresetFolder().getParentDirectory().deleteRecursively();
}

inline velk::morvast::ParamValues plainValues (VelkMorvastProcessor& p)
{
    velk::morvast::ParamValues v {};
    for (int i = 0; i < velk::morvast::numParams; ++i)
        v[(size_t) i] = p.rawValue (i);
    return v;
}

// Every parameter at one normalised value, other parts on every body, one step in one row, and names
// in every field of the score: unlike the default sound and unlike any factory preset.
inline void paintSound (VelkMorvastProcessor& p, float normalised, int partIndex, int row, int selectedPad = 0)
{
    using namespace velk::morvast;
    for (auto* param : inside (p).params)
        param->setValueNotifyingHost (normalised);
    const auto& factory = getFactoryParts();
    for (int pad = 0; pad < numPads; ++pad)
        for (int body = 0; body < 2; ++body)
            inside (p).score.parts[pad][body] = factory[(size_t) (partIndex + pad + body) % factory.size()];
    inside (p).score.pattern = Pattern();
    inside (p).score.pattern.velocity[row][3] = 0.5f;
    inside (p).score.pattern.rowLength[row] = 9;
    inside (p).score.presetName = "SOUND " + juce::String (partIndex);
    inside (p).score.kitName = "KIT " + juce::String (partIndex);
    inside (p).score.sequenceName = "SEQ " + juce::String (partIndex);
    inside (p).score.selectedPad = selectedPad;
    inside (p).scoreChanged();
    p.getUndoManager().clearUndoHistory();
}

// Everything a load or an apply may change, to compare before and after.
struct Snapshot
{
    explicit Snapshot (VelkMorvastProcessor& p) : values (plainValues (p)), score (p.getScore()) {}
    velk::morvast::ParamValues values;
    VelkMorvastProcessor::Score score;
};

inline void expectSameScore (const VelkMorvastProcessor::Score& a, const VelkMorvastProcessor::Score& b)
{
    EXPECT_TRUE (VelkMorvastProcessor::sameScore (a, b));
    EXPECT_EQ (a.presetName, b.presetName);
    EXPECT_EQ (a.currentProgram, b.currentProgram);
    EXPECT_EQ (a.selectedPad, b.selectedPad);
    EXPECT_EQ (a.kitName, b.kitName);
    EXPECT_EQ (a.sequenceName, b.sequenceName);
}

inline void expectUnchanged (VelkMorvastProcessor& p, const Snapshot& s)
{
    EXPECT_EQ (plainValues (p), s.values);
    expectSameScore (p.getScore(), s.score);
}

// A file holding a painted sound, written by the writer of its kind (".morvast", ".morvastkit" or
// ".morvastseq" from the file's extension). The painted processor is handed back for comparing.
inline std::unique_ptr<VelkMorvastProcessor> writeSoundFile (const juce::File& file, float normalised, int partIndex,
                                                             int row)
{
    auto source = makeProcessor();
    paintSound (*source, normalised, partIndex, row, 5);
    const auto ext = file.getFileExtension();
    const bool written = ext == ".morvast" ? velk::morvast::savePresetFile (*source, file)
                                           : velk::morvast::saveHalfFile (*source, file, ext == ".morvastseq");
    EXPECT_TRUE (written) << file.getFullPathName();
    return source;
}

// One row of a menu: an item, a section header, a separator or a submenu (named by its title), with
// the title of the submenu it lies in ("" at the top).
struct Row
{
    juce::String text;
    int id = 0;
    bool ticked = false;
    bool header = false;
    bool subMenu = false;
    juce::String within;
};

inline std::vector<Row> rowsOf (const juce::PopupMenu& menu, const juce::String& within = {})
{
    std::vector<Row> rows;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        rows.push_back ({ item.text, item.itemID, item.isTicked, item.isSectionHeader, item.subMenu != nullptr, within });
        if (item.subMenu != nullptr)
            for (auto& r : rowsOf (*item.subMenu, item.text))
                rows.push_back (r);
    }
    return rows;
}

inline std::vector<juce::String> headersOf (const std::vector<Row>& rows)
{
    std::vector<juce::String> h;
    for (auto& r : rows)
        if (r.header)
            h.push_back (r.text);
    return h;
}

// The id of the item with a text in a submenu (or at the top with ""); 0 when there is none.
inline int idOf (const std::vector<Row>& rows, const juce::String& text, const juce::String& within)
{
    for (auto& r : rows)
        if (r.text == text && r.within == within && ! r.header && ! r.subMenu)
            return r.id;
    return 0;
}

// A dialog seam that records what it was asked and answers with a file.
struct DialogAnswer
{
    void install (VelkMorvastEditor& e)
    {
        e.chooseFile = [this] (const juce::String& t, const juce::File& s, const juce::String& p, bool save,
                               std::function<void (juce::File)> done) {
            ++asked;
            title = t;
            start = s;
            patterns = p;
            saving = save;
            done (answer);
        };
        e.askYesNo = [this] (const juce::String& q, std::function<void (bool)> done) {
            questions.add (q);
            done (yes);
        };
    }

    juce::File answer;
    bool yes = false;
    int asked = 0;
    juce::String title, patterns;
    juce::File start;
    bool saving = false;
    juce::StringArray questions;
};

} // namespace velk::test
