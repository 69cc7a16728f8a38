#include "ScoreFiles.h"
#include "EditorRig.h"

#include "processor/FactoryPresets.h"
#include "processor/HistoryNames.h"

using namespace velk::morvast;
using namespace velk::test;
using velk::morvast::ui::HistoryPanel;

namespace
{
struct EditorPresets : ::testing::Test
{
    EditorPresets() { emptyUserFolders(); }

    const juce::File folder = VelkMorvastProcessor::getUserPresetFolder();
    EditorRig rig;
};

const juce::String undoHint ("  |  UNDO BRINGS BACK WHAT YOU HAD");
} // namespace

// Five category headers over the 39 factory presets in program order; MY PRESETS only when the folder
// holds a preset file, listing exactly those directly inside it, each id naming the file it shows.
TEST_F (EditorPresets, MenuListsTheFactoryByCategoryThenMyPresets)
{
    auto rows = rowsOf (rig.e().presetMenu().menu);
    EXPECT_EQ (headersOf (rows),
               (std::vector<juce::String> { "A CARDBOARD BOX", "KITS", "BUILDS", "WIRED", "BOWED" }));
    const auto& presets = getFactoryPresets();
    std::vector<Row> items;
    for (auto& r : rows)
        if (! r.header)
            items.push_back (r);
    ASSERT_EQ (items.size(), presets.size());
    for (size_t i = 0; i < items.size(); ++i)
    {
        EXPECT_EQ (items[i].id, (int) i + 1);
        EXPECT_EQ (items[i].text, presets[i].name);
    }
    // The first header stands before INIT, the second before program 1.
    EXPECT_EQ (rows[0].text, "A CARDBOARD BOX");
    EXPECT_EQ (rows[2].text, "KITS");

    // A folder with no preset file in it (other files, a preset one folder down) gives no MY PRESETS.
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("notes.txt").replaceWithText ("x"));
    writeSoundFile (folder.getChildFile ("deeper").getChildFile ("hidden below.morvast"), 0.2f, 3, 1);
    EXPECT_EQ (rowsOf (rig.e().presetMenu().menu).size(), rows.size());

    writeSoundFile (folder.getChildFile ("my kick.morvast"), 0.2f, 3, 1);
    writeSoundFile (folder.getChildFile ("Snare Wide.morvast"), 0.4f, 5, 2);
    const auto m = rig.e().presetMenu();
    rows = rowsOf (m.menu);
    ASSERT_TRUE (rows.back().within == "MY PRESETS");
    juce::StringArray shown;
    for (auto& r : rows)
        if (r.within == "MY PRESETS")
        {
            EXPECT_FALSE (r.ticked);
            ASSERT_GE (r.id, 1000);
            ASSERT_LT (r.id - 1000, m.files.size());
            EXPECT_EQ (m.files[r.id - 1000].getFileNameWithoutExtension(), r.text);
            shown.add (r.text);
        }
    shown.sort (false);
    EXPECT_EQ (shown, juce::StringArray ({ "Snare Wide", "my kick" }));
    EXPECT_EQ (idOf (rows, "my kick", "MY PRESETS") + idOf (rows, "Snare Wide", "MY PRESETS"), 1000 + 1001);
}

// A fresh instance on an empty user folder is the INIT it names: the menu ticks INIT, nothing can be
// undone, and the first press of PLAY plays INIT's pattern.
TEST_F (EditorPresets, AFreshInstanceIsTheInitItNamesAndItsFirstPlaySounds)
{
    EXPECT_EQ (rig.p().getScore().presetName, "INIT");
    std::vector<int> ticked;
    for (auto& r : rowsOf (rig.e().presetMenu().menu))
        if (r.ticked)
            ticked.push_back (r.id);
    EXPECT_EQ (ticked, std::vector<int> { 1 });
    EXPECT_FALSE (rig.p().getUndoManager().canUndo());

    Pointer (rig.e()).click (rig.e().header.playKey);
    ASSERT_TRUE (rig.p().isPlaying());
    EXPECT_GT (peak (render (rig.p(), 100, 512)), 0.01f);   // a second at 120 BPM: two beats of the pattern
}

// A factory pick loads that program, says so, and the menu ticks it at its next opening, only while the
// score still carries its name.
TEST_F (EditorPresets, FactoryPickLoadsAndIsTickedNextTime)
{
    const auto& preset = getFactoryPresets()[11];
    rig.e().presetPicked (12, {});
    EXPECT_EQ (rig.p().getScore().currentProgram, 11);
    EXPECT_EQ (rig.p().getScore().presetName, preset.name);
    EXPECT_EQ (rig.e().getStatusText(), "PRESET  |  " + preset.name.toUpperCase() + undoHint);
    EXPECT_EQ (::velk::morvast::HistoryNames::labelOf (rig.p().getUndoManager().getUndoDescription()), "PRESET  " + preset.name);

    const auto ticked = [&] {
        std::vector<int> ids;
        for (auto& r : rowsOf (rig.e().presetMenu().menu))
            if (r.ticked)
                ids.push_back (r.id);
        return ids;
    };
    EXPECT_EQ (ticked(), std::vector<int> { 12 });

    inside (rig.p()).score.presetName = "renamed by a save";
    EXPECT_TRUE (ticked().empty());
}

// A user preset is one step named after its file: values and score together, the file's name as the
// preset's, TEMPO, the VAIVÉN parameters and the selected pad as they were live. One undo takes it all back.
TEST_F (EditorPresets, UserPresetLoadsAsOneStepNamedAfterItsFile)
{
    auto source = writeSoundFile (folder.getChildFile ("my kick.morvast"), 0.7f, 9, 4);
    paintSound (rig.p(), 0.25f, 2, 6, 3);
    inside (rig.p()).score.currentProgram = 7;
    const Snapshot before (rig.p());

    const auto m = rig.e().presetMenu();
    const int id = idOf (rowsOf (m.menu), "my kick", "MY PRESETS");
    ASSERT_GE (id, 1000);
    rig.e().presetPicked (id, m.files);

    const auto& score = rig.p().getScore();
    EXPECT_EQ (score.presetName, "my kick");
    EXPECT_EQ (score.currentProgram, 0);
    EXPECT_TRUE (score.kitName.isEmpty());
    EXPECT_TRUE (score.sequenceName.isEmpty());
    EXPECT_EQ (score.selectedPad, 3);
    EXPECT_TRUE (VelkMorvastProcessor::sameScore (score, source->getScore()));
    const auto now = plainValues (rig.p());
    const auto file = plainValues (*source);
    for (int i = 0; i < numParams; ++i)
        if (i >= tempo)
            EXPECT_EQ (now[(size_t) i], before.values[(size_t) i]) << getParamSpec (i).id;
        else
            EXPECT_NEAR (now[(size_t) i], file[(size_t) i], 1e-4f * (1.0f + std::abs (file[(size_t) i]))) << getParamSpec (i).id;
    EXPECT_EQ (rig.e().getStatusText(), "PRESET  |  MY KICK");
    EXPECT_EQ (::velk::morvast::HistoryNames::labelOf (rig.p().getUndoManager().getUndoDescription()), "PRESET  my kick");

    ASSERT_TRUE (rig.p().getUndoManager().undo());
    expectUnchanged (rig.p(), before);
    EXPECT_FALSE (rig.p().getUndoManager().canUndo());
}

// A file that is no preset of ours changes nothing, makes no step and says nothing.
TEST_F (EditorPresets, FileThatIsNoPresetChangesNothing)
{
    struct Case
    {
        const char* name;
        const char* text;   // nullptr: the file is gone by the time it is picked
    };
    const Case cases[] = {
        { "not xml", "kick drum, loud" },
        { "empty", "" },
        { "foreign root", "<?xml version=\"1.0\"?><OTHER_SYNTH><PARAM id=\"p0level\" value=\"0.1\"/></OTHER_SYNTH>" },
        { "gone", nullptr },
    };
    paintSound (rig.p(), 0.3f, 4, 2);
    const Snapshot before (rig.p());
    ASSERT_TRUE (folder.createDirectory());

    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile (juce::String (c.name) + ".morvast");
        if (c.text == nullptr)
            writeSoundFile (file, 0.8f, 6, 1);
        else
            ASSERT_TRUE (file.replaceWithText (c.text));
        const auto m = rig.e().presetMenu();
        const int id = idOf (rowsOf (m.menu), c.name, "MY PRESETS");
        ASSERT_GE (id, 1000) << c.name;
        if (c.text == nullptr)
        {
            ASSERT_TRUE (file.deleteFile());
        }

        rig.e().presetPicked (id, m.files);
        SCOPED_TRACE (c.name);
        expectUnchanged (rig.p(), before);
        EXPECT_FALSE (rig.p().getUndoManager().canUndo());
        EXPECT_TRUE (rig.e().getStatusText().isEmpty());
        file.deleteFile();
    }
}

// "<" and ">" wrap around the 39 factory presets; after a user preset (program 0) ">" is program 1.
TEST_F (EditorPresets, StepPresetWraps)
{
    writeSoundFile (folder.getChildFile ("mine.morvast"), 0.6f, 2, 2);
    struct Case
    {
        int from;   // a program, or -1 for the user preset
        int delta;
        int to;
    };
    for (const auto& c : { Case { 38, +1, 0 }, Case { 0, -1, 38 }, Case { -1, +1, 1 }, Case { -1, -1, 38 },
                           Case { 11, +1, 12 } })
    {
        SCOPED_TRACE (juce::String (c.from) + " " + juce::String (c.delta));
        if (c.from < 0)
            ASSERT_TRUE (rig.p().loadUserPreset (folder.getChildFile ("mine.morvast")));
        else
            rig.p().loadFactoryPreset (c.from);
        rig.e().stepPreset (c.delta);
        const auto& preset = getFactoryPresets()[(size_t) c.to];
        EXPECT_EQ (rig.p().getScore().currentProgram, c.to);
        EXPECT_EQ (rig.p().getScore().presetName, preset.name);
        EXPECT_EQ (rig.e().getStatusText(), "PRESET  |  " + preset.name.toUpperCase() + undoHint);
    }
}

// The header's keys are wired: ">" clicked is one named step, and one undo takes it back.
TEST_F (EditorPresets, NextKeyClickIsOneStep)
{
    rig.p().loadFactoryPreset (3);
    rig.p().getUndoManager().clearUndoHistory();
    const Snapshot before (rig.p());
    {
        Pointer pointer (rig.e());
        pointer.click (rig.e().header.nextKey);
    }
    EXPECT_EQ (rig.p().getScore().currentProgram, 4);
    EXPECT_EQ (::velk::morvast::HistoryNames::labelOf (rig.p().getUndoManager().getUndoDescription()), "PRESET  " + getFactoryPresets()[4].name);
    ASSERT_TRUE (rig.p().getUndoManager().undo());
    expectUnchanged (rig.p(), before);
    EXPECT_FALSE (rig.p().getUndoManager().canUndo());
}
