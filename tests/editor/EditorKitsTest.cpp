#include "ScoreFiles.h"
#include "EditorRig.h"

#include "processor/FactoryPresets.h"
#include "processor/HistoryNames.h"

using namespace velk::morvast;
using namespace velk::test;
using velk::morvast::ui::HistoryPanel;

namespace
{
bool takenByKit (int i) { return i < tempo && (i < seqOn || i > swing); }
bool takenBySequence (int i) { return i >= seqOn && i <= swing; }

// Values set through the parameters come back through their normalisation: compared on the 0..1 scale.
void expectValue (VelkMorvastProcessor& p, int i, float expected)
{
    const auto* param = &p.parameter (i);
    EXPECT_NEAR (param->convertTo0to1 (p.rawValue (i)), param->convertTo0to1 (expected), 1e-5f)
        << getParamSpec (i).id;
}

struct EditorKits : ::testing::Test
{
    EditorKits()
    {
        emptyUserFolders();
        paintSound (rig.p(), 0.3f, 4, 2, 6);
        inside (rig.p()).score.currentProgram = 9;
    }

    EditorRig rig;
};
} // namespace

// Both menus: their own first header, the factory's category headers, every factory preset ticked by
// the half's name alone, and the save item apart from every other id.
TEST_F (EditorKits, MenusListEveryFactoryPresetTickedByName)
{
    const auto& presets = getFactoryPresets();
    for (const bool sequence : { false, true })
    {
        SCOPED_TRACE (sequence ? "sequence" : "kit");
        inside (rig.p()).score.kitName = sequence ? "not a preset" : presets[17].name;
        inside (rig.p()).score.sequenceName = sequence ? presets[17].name : "not a preset";
        const auto rows = rowsOf (rig.e().kitMenu (sequence).menu);

        EXPECT_EQ (headersOf (rows),
                   (std::vector<juce::String> { sequence ? "SEQUENCES  (THE PATTERN, RATE, SWING; THE KIT STAYS)"
                                                         : "KITS  (THE BUILDS, PARTS, CASE; THE PATTERN STAYS)",
                                                "A CARDBOARD BOX", "KITS", "BUILDS", "WIRED", "BOWED" }));
        std::vector<int> ids, ticked;
        for (auto& r : rows)
            if (! r.header && r.id != 0)
            {
                ids.push_back (r.id);
                if (r.ticked)
                    ticked.push_back (r.id);
                if (r.id <= (int) presets.size())
                {
                    EXPECT_EQ (r.text, presets[(size_t) r.id - 1].name);
                }
            }
        ASSERT_EQ (ids.size(), presets.size() + 1);   // no file submenus with empty folders
        EXPECT_EQ (ticked, std::vector<int> { 18 });
        EXPECT_EQ (rows.back().id, VelkMorvastEditor::saveHalfId);
        EXPECT_EQ (rows.back().text, sequence ? "SAVE THIS SEQUENCE ..." : "SAVE THIS KIT ...");
        EXPECT_GT (VelkMorvastEditor::saveHalfId, (int) presets.size());
        EXPECT_LT (VelkMorvastEditor::saveHalfId, VelkMorvastEditor::firstFileId);
    }
}

// With two kit files and three presets: 1000 and 1001 under MY KITS, 1002 to 1004 under FROM MY PRESETS,
// each id naming the file it shows; the sequence menu lists the sequence files instead.
TEST_F (EditorKits, FileIdsRunOverHalfFilesThenPresets)
{
    for (auto name : { "rumble", "tin" })
        writeSoundFile (VelkMorvastProcessor::getUserKitFolder().getChildFile (juce::String (name) + ".morvastkit"), 0.5f, 1, 1);
    writeSoundFile (VelkMorvastProcessor::getUserSequenceFolder().getChildFile ("shuffle.morvastseq"), 0.5f, 1, 1);
    for (auto name : { "alpha", "beta", "gamma" })
        writeSoundFile (VelkMorvastProcessor::getUserPresetFolder().getChildFile (juce::String (name) + ".morvast"), 0.5f, 1, 1);

    const auto idsIn = [] (const VelkMorvastEditor::FileMenu& m, const juce::String& within, juce::StringArray& names) {
        std::vector<int> ids;
        for (auto& r : rowsOf (m.menu))
            if (r.within == within)
            {
                ids.push_back (r.id);
                EXPECT_EQ (m.files[r.id - 1000].getFileNameWithoutExtension(), r.text);
                names.add (r.text);
            }
        std::sort (ids.begin(), ids.end());
        names.sort (false);
        return ids;
    };

    juce::StringArray kits, presets, sequences, seqPresets;
    const auto kitMenu = rig.e().kitMenu (false);
    EXPECT_EQ (idsIn (kitMenu, "MY KITS", kits), (std::vector<int> { 1000, 1001 }));
    EXPECT_EQ (idsIn (kitMenu, "FROM MY PRESETS (THEIR KIT)", presets), (std::vector<int> { 1002, 1003, 1004 }));
    EXPECT_EQ (kits, juce::StringArray ({ "rumble", "tin" }));
    EXPECT_EQ (presets, juce::StringArray ({ "alpha", "beta", "gamma" }));

    const auto seqMenu = rig.e().kitMenu (true);
    EXPECT_EQ (idsIn (seqMenu, "MY SEQUENCES", sequences), (std::vector<int> { 1000 }));
    EXPECT_EQ (idsIn (seqMenu, "FROM MY PRESETS (THEIR PATTERN)", seqPresets), (std::vector<int> { 1001, 1002, 1003 }));
    EXPECT_EQ (sequences, juce::StringArray ({ "shuffle" }));
}

// A factory kit (INIT, and the first of the KITS like any other): every parameter but PATTERN, RATE,
// SWING, TEMPO and VAIVÉN's from the preset, and its parts; the pattern, the preset's and the sequence's
// names stay, the kit takes the preset's name. One undo takes it all back.
TEST_F (EditorKits, FactoryKitTakesTheSoundHalfAsOneStep)
{
    for (const int program : { 0, 1 })
    {
        const auto& preset = getFactoryPresets()[(size_t) program];
        SCOPED_TRACE (preset.name);
        const Snapshot before (rig.p());
        rig.e().kitPicked (false, program + 1, {});

        for (int i = 0; i < numParams; ++i)
            if (takenByKit (i))
                expectValue (rig.p(), i, preset.values[(size_t) i]);
            else
                EXPECT_EQ (rig.plain (i), before.values[(size_t) i]) << getParamSpec (i).id;

        const auto& score = rig.p().getScore();
        for (int pad = 0; pad < numPads; ++pad)
            for (int body = 0; body < 2; ++body)
                EXPECT_EQ (score.parts[pad][body].name, preset.partNames[(size_t) (pad * 2 + body)]);
        EXPECT_TRUE (score.pattern == before.score.pattern);
        EXPECT_EQ (score.presetName, before.score.presetName);
        EXPECT_EQ (score.sequenceName, before.score.sequenceName);
        EXPECT_EQ (score.currentProgram, 9);
        EXPECT_EQ (score.selectedPad, 6);
        EXPECT_EQ (score.kitName, preset.name);
        EXPECT_EQ (rig.e().getStatusText(),
                   "KIT  |  " + preset.name.toUpperCase() + "  |  THE PATTERN STAYS  |  UNDO BRINGS BACK WHAT YOU HAD");
        EXPECT_EQ (::velk::morvast::HistoryNames::labelOf (rig.p().getUndoManager().getUndoDescription()), "KIT  " + preset.name);

        ASSERT_TRUE (rig.p().getUndoManager().undo());
        expectUnchanged (rig.p(), before);
        EXPECT_FALSE (rig.p().getUndoManager().canUndo());
    }
}

// A factory sequence changes the pattern and PATTERN, RATE and SWING, nothing else. One undo.
TEST_F (EditorKits, SequenceTakesOnlyThePattern)
{
    const Snapshot before (rig.p());
    const int program = 5;
    const auto& preset = getFactoryPresets()[(size_t) program];
    ASSERT_FALSE (preset.pattern == before.score.pattern);
    rig.e().kitPicked (true, program + 1, {});

    for (int i = 0; i < numParams; ++i)
        if (takenBySequence (i))
            expectValue (rig.p(), i, preset.values[(size_t) i]);
        else
            EXPECT_EQ (rig.plain (i), before.values[(size_t) i]) << getParamSpec (i).id;
    auto expected = before.score;
    expected.pattern = preset.pattern;
    expected.sequenceName = preset.name;
    expectSameScore (rig.p().getScore(), expected);
    EXPECT_EQ (rig.e().getStatusText(),
               "SEQUENCE  |  " + preset.name.toUpperCase() + "  |  THE KIT STAYS  |  UNDO BRINGS BACK WHAT YOU HAD");

    ASSERT_TRUE (rig.p().getUndoManager().undo());
    expectUnchanged (rig.p(), before);
    EXPECT_FALSE (rig.p().getUndoManager().canUndo());
}

// Any file holds a whole bench: a kit taken from a sequence file or a preset file takes that file's
// sound half and parts, named after the file; a sequence from a kit file takes that file's pattern.
TEST_F (EditorKits, HalfTakenFromAnyKindOfFile)
{
    struct Case
    {
        juce::File file;
        bool sequence;
        const char* within;
    };
    const Case cases[] = {
        { VelkMorvastProcessor::getUserSequenceFolder().getChildFile ("Night Walk.morvastseq"), false, nullptr },
        { VelkMorvastProcessor::getUserPresetFolder().getChildFile ("full bench.morvast"), false,
          "FROM MY PRESETS (THEIR KIT)" },
        { VelkMorvastProcessor::getUserKitFolder().getChildFile ("only drums.morvastkit"), true, nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        emptyUserFolders();
        paintSound (rig.p(), 0.3f, 4, 2, 6);
        const Snapshot before (rig.p());
        auto source = writeSoundFile (c.file, 0.75f, 11, 5);
        const auto sourceValues = plainValues (*source);

        // A sequence file sits in no folder the kit menu reads: it is picked from the list directly.
        juce::Array<juce::File> files { c.file };
        int id = 1000;
        if (c.within != nullptr)
        {
            const auto m = rig.e().kitMenu (c.sequence);
            files = m.files;
            id = idOf (rowsOf (m.menu), c.file.getFileNameWithoutExtension(), c.within);
        }
        rig.e().kitPicked (c.sequence, id, files);

        const auto name = c.file.getFileNameWithoutExtension();
        auto expected = before.score;
        if (c.sequence)
        {
            expected.pattern = source->getScore().pattern;
            expected.sequenceName = name;
        }
        else
        {
            for (int pad = 0; pad < numPads; ++pad)
                for (int body = 0; body < 2; ++body)
                    expected.parts[pad][body] = source->getScore().parts[pad][body];
            expected.kitName = name;
        }
        expectSameScore (rig.p().getScore(), expected);
        for (int i = 0; i < numParams; ++i)
            if (c.sequence ? takenBySequence (i) : takenByKit (i))
                expectValue (rig.p(), i, sourceValues[(size_t) i]);
            else
                EXPECT_EQ (rig.plain (i), before.values[(size_t) i]) << getParamSpec (i).id;
        EXPECT_TRUE (rig.e().getStatusText().startsWith ((c.sequence ? "SEQUENCE  |  " : "KIT  |  ") + name.toUpperCase()));
    }
}

// A file that cannot be read as a score changes nothing and says nothing.
TEST_F (EditorKits, UnreadableFileChangesNothing)
{
    const auto file = VelkMorvastProcessor::getUserKitFolder().getChildFile ("broken.morvastkit");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\"?><SOMETHING_ELSE/>"));
    const Snapshot before (rig.p());
    for (const bool sequence : { false, true })
    {
        rig.e().kitPicked (sequence, 1000, { file });
        expectUnchanged (rig.p(), before);
        EXPECT_FALSE (rig.p().getUndoManager().canUndo());
        EXPECT_TRUE (rig.e().getStatusText().isEmpty());
    }
}
