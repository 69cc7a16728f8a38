#include "ScoreFiles.h"
#include "EditorRig.h"
#include "support/XWindowImage.h"
#include "sound/SafeFileName.h"
#include "sound/UpperCase.h"
#include "support/MessagePump.h"

using namespace velk::morvast;
using namespace velk::morvast::ui;
using namespace velk::test;

namespace
{
// The three saves, told apart by what they ask, write and say.
struct Kind
{
    const char* name;
    int half;               // -1 the preset, 0 a kit, 1 a sequence
    const char* title;
    const char* extension;
    const char* savedIn;
    const char* failure;
};

const Kind kinds[] = {
    { "preset", -1, "Save this bench", ".morvast", "MY PRESETS", "PRESET  |  NOT SAVED" },
    { "kit", 0, "Save this kit", ".morvastkit", "MY KITS", "KIT  |  NOT SAVED" },
    { "sequence", 1, "Save this sequence", ".morvastseq", "MY SEQUENCES", "SEQUENCE  |  NOT SAVED" },
};

juce::File folderOf (const Kind& k)
{
    return k.half < 0 ? VelkMorvastProcessor::getUserPresetFolder()
                      : k.half == 0 ? VelkMorvastProcessor::getUserKitFolder() : VelkMorvastProcessor::getUserSequenceFolder();
}

struct EditorSave : ::testing::Test
{
    EditorSave()
    {
        emptyUserFolders();
        paintSound (rig.p(), 0.35f, 4, 3);
        dialog.install (rig.e());
    }

    void save (const Kind& k)
    {
        if (k.half < 0)
            rig.e().savePreset();
        else
            rig.e().kitPicked (k.half == 1, VelkMorvastEditor::saveHalfId, {});   // the menu's save item
    }

    EditorRig rig;
    DialogAnswer dialog;
};
} // namespace

// A name typed with another extension is saved with the right one; the dialog proposes the score's name
// in the kind's folder. A preset renames the score; no save makes an undo step or moves the program.
TEST_F (EditorSave, AnswerWithAnotherExtensionWritesTheKindsFile)
{
    for (const auto& k : kinds)
    {
        SCOPED_TRACE (k.name);
        paintSound (rig.p(), 0.35f, 4, 3);
        inside (rig.p()).score.currentProgram = 6;
        if (k.half >= 0)
            inside (rig.p()).score.kitName = inside (rig.p()).score.sequenceName = {};   // a half with no name proposes the preset's
        const Snapshot before (rig.p());
        const auto folder = folderOf (k);
        dialog.answer = folder.getChildFile ("bright.txt");

        save (k);

        EXPECT_EQ (dialog.asked, 1);
        dialog.asked = 0;
        EXPECT_EQ (dialog.title, k.title);
        EXPECT_EQ (dialog.patterns, juce::String ("*") + k.extension);
        EXPECT_TRUE (dialog.saving);
        EXPECT_EQ (dialog.start, folder.getChildFile (juce::String ("SOUND 4") + k.extension));
        EXPECT_TRUE (folder.isDirectory());

        const auto written = folder.getChildFile (juce::String ("bright") + k.extension);
        EXPECT_TRUE (written.existsAsFile());
        EXPECT_FALSE (folder.getChildFile ("bright.txt").exists());
        EXPECT_EQ (rig.e().getStatusText(), juce::String ("SAVED  |  BRIGHT  |  ") + k.savedIn);
        EXPECT_FALSE (rig.p().getUndoManager().canUndo());
        EXPECT_EQ (plainValues (rig.p()), before.values);
        auto expected = before.score;
        if (k.half < 0)
            expected.presetName = "bright";
        expectSameScore (rig.p().getScore(), expected);

        // What was written reads back as this score.
        ParamValues values {};
        VelkMorvastProcessor::Score read;
        ASSERT_TRUE (rig.p().readPresetFile (written, values, read));
        EXPECT_TRUE (VelkMorvastProcessor::sameScore (read, before.score));
    }
}

// A half proposes its own name when it has one (the preset's otherwise, checked above).
TEST_F (EditorSave, HalfProposesItsOwnName)
{
    inside (rig.p()).score.kitName = "DRUMS";
    inside (rig.p()).score.sequenceName = "GROOVE";
    dialog.answer = juce::File();
    rig.e().saveHalf (false);
    EXPECT_EQ (dialog.start, VelkMorvastProcessor::getUserKitFolder().getChildFile ("DRUMS.morvastkit"));
    rig.e().saveHalf (true);
    EXPECT_EQ (dialog.start, VelkMorvastProcessor::getUserSequenceFolder().getChildFile ("GROOVE.morvastseq"));
    EXPECT_TRUE (rig.e().getStatusText().isEmpty());   // cancelled: nothing said
}

// A write that fails says so and never SAVED; the score keeps its names. (Tests run as root, so a
// read-only folder would not stop the write: a file stands where the folder should be.)
TEST_F (EditorSave, FailedWriteShowsTheFailure)
{
    const auto blocker = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velk-not-a-folder");
    blocker.deleteRecursively();
    ASSERT_TRUE (blocker.replaceWithText ("in the way"));
    for (const auto& k : kinds)
    {
        SCOPED_TRACE (k.name);
        const Snapshot before (rig.p());
        dialog.answer = blocker.getChildFile (juce::String ("new") + k.extension);
        save (k);
        EXPECT_EQ (rig.e().getStatusText(), k.failure);
        expectUnchanged (rig.p(), before);
        EXPECT_TRUE (blocker.existsAsFile());
    }
    blocker.deleteFile();
}

// When forcing the extension turns the answer into another file's name, the save asks first: "no"
// writes and says nothing, "yes" replaces it. An existing file picked as it is gets the same one
// question (the dialog itself warns about nothing), and a cancelled dialog does nothing.
TEST_F (EditorSave, ForcedNameThatExistsIsAskedAbout)
{
    for (const auto& k : kinds)
    {
        SCOPED_TRACE (k.name);
        const auto folder = folderOf (k);
        const auto existing = folder.getChildFile (juce::String ("kick 1") + k.extension);
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (existing.replaceWithText ("someone else's"));
        const auto presetName = rig.p().getScore().presetName;

        dialog.answer = folder.getChildFile ("kick 1.5");
        dialog.questions.clear();
        dialog.yes = false;
        rig.e().showStatus ({});
        save (k);
        EXPECT_EQ (dialog.questions, juce::StringArray ("REPLACE KICK 1?"));
        EXPECT_EQ (existing.loadFileAsString(), "someone else's");
        EXPECT_TRUE (rig.e().getStatusText().isEmpty());
        EXPECT_EQ (rig.p().getScore().presetName, presetName);

        dialog.yes = true;
        dialog.questions.clear();
        save (k);
        EXPECT_EQ (dialog.questions.size(), 1);
        EXPECT_TRUE (existing.loadFileAsString().contains ("VELK_MORVAST"));
        EXPECT_EQ (rig.e().getStatusText(), juce::String ("SAVED  |  KICK 1  |  ") + k.savedIn);

        // The exact name: the same question, and "no" keeps the file; cancelled: nothing at all.
        dialog.questions.clear();
        dialog.yes = false;
        ASSERT_TRUE (existing.replaceWithText ("someone else's"));
        dialog.answer = existing;
        save (k);
        EXPECT_EQ (dialog.questions, juce::StringArray ("REPLACE KICK 1?"));
        EXPECT_EQ (existing.loadFileAsString(), "someone else's");
        dialog.questions.clear();
        rig.e().showStatus ({});
        dialog.answer = juce::File();
        save (k);
        EXPECT_TRUE (dialog.questions.isEmpty());
        EXPECT_TRUE (rig.e().getStatusText().isEmpty());
    }
}

// SAVE renames the score outside the history: stepping back and forth through steps that never renamed
// it keeps the name just saved (the box shows it, the next SAVE proposes it); a step that renamed it
// (a preset load) still takes its own rename back.
TEST_F (EditorSave, UndoNeverRenamesWhatWasJustSaved)
{
    auto& p = rig.p();
    const juce::KeyPress ctrlZ ('z', juce::ModifierKeys::commandModifier, 0);
    p.setStep (0, 3, 0.7f);
    ASSERT_EQ (p.getScore().pattern.velocity[0][3], 0.7f);
    const auto folder = VelkMorvastProcessor::getUserPresetFolder();
    dialog.answer = folder.getChildFile ("bright.morvast");
    rig.e().savePreset();
    ASSERT_EQ (p.getScore().presetName, "bright");
    const int program = p.getScore().currentProgram;

    ASSERT_TRUE (rig.e().keyPressed (ctrlZ));
    EXPECT_EQ (p.getScore().pattern.velocity[0][3], 0.0f);
    EXPECT_EQ (p.getScore().presetName, "bright");
    EXPECT_EQ (p.getScore().currentProgram, program);
    rig.e().timerCallback();
    EXPECT_EQ (rig.e().header.presetBox.getProperties()["shown"].toString(), "bright");   // what the box shows
    dialog.answer = juce::File();
    rig.e().savePreset();
    EXPECT_EQ (dialog.start, folder.getChildFile ("bright.morvast"));
    rig.e().redo();
    EXPECT_EQ (p.getScore().pattern.velocity[0][3], 0.7f);
    EXPECT_EQ (p.getScore().presetName, "bright");

    // A load renames as its step: its undo puts the name from before it back.
    p.loadFactoryPreset (5);
    const auto loaded = p.getScore().presetName;
    ASSERT_NE (loaded, "bright");
    rig.e().undo();
    EXPECT_EQ (p.getScore().presetName, "bright");
    rig.e().redo();
    EXPECT_EQ (p.getScore().presetName, loaded);
}

// A name typed with a "/" (and other characters some systems refuse) lands in the folder the dialog
// showed, as one file the kind's menu lists: no subfolder is made, and the status names that file.
TEST_F (EditorSave, ATypedSeparatorMakesNoSubfolder)
{
    for (const auto& k : kinds)
    {
        SCOPED_TRACE (k.name);
        const auto folder = folderOf (k);
        dialog.answer = folder.getChildFile ("drums/kick: take 2?");
        save (k);

        const auto written = folder.getChildFile (juce::String ("drumskick take 2") + k.extension);
        EXPECT_TRUE (written.existsAsFile());
        EXPECT_FALSE (folder.getChildFile ("drums").exists());
        EXPECT_EQ (rig.e().getStatusText(), juce::String ("SAVED  |  DRUMSKICK TAKE 2  |  ") + k.savedIn
                                                + "  |  NAME CHANGED: A FILE NAME CANNOT HOLD  / : ?");
        const auto menu = k.half < 0 ? rig.e().presetMenu() : rig.e().kitMenu (k.half == 1);
        EXPECT_TRUE (menu.files.contains (written));
        EXPECT_NE (idOf (rowsOf (menu.menu), "drumskick take 2", k.half < 0 ? "MY PRESETS" : k.half == 0 ? "MY KITS" : "MY SEQUENCES"), 0);
    }
    EXPECT_EQ (rig.p().getScore().presetName, "drumskick take 2");
}

// The save dialog never warns about an existing file itself: the save's own question is the only one.
TEST (EditorSaveDialog, TheDialogLeavesTheQuestionToTheSave)
{
    const int flags = VelkMorvastEditor::fileDialogFlags (true);
    EXPECT_NE (flags & juce::FileBrowserComponent::saveMode, 0);
    EXPECT_EQ (flags & juce::FileBrowserComponent::warnAboutOverwriting, 0);
    EXPECT_NE (VelkMorvastEditor::fileDialogFlags (false) & juce::FileBrowserComponent::openMode, 0);
}

// A name that loses characters on its way to a file name says so after SAVED, naming what it lost; a
// name saved as typed (another extension only swapped for the kind's) says nothing more.
TEST_F (EditorSave, ANameThatLostCharactersSaysSo)
{
    const struct
    {
        const char* typed;
        const char* file;
        const char* note;
    } rows[] = {
        { "kick:2", "kick2", "  |  NAME CHANGED: A FILE NAME CANNOT HOLD  :" },
        { "snare/rim", "snarerim", "  |  NAME CHANGED: A FILE NAME CANNOT HOLD  /" },
        { "a/b:c:d", "abcd", "  |  NAME CHANGED: A FILE NAME CANNOT HOLD  / :" },
        { "plain name", "plain name", "" },
        { "bright.txt", "bright", "" },
    };
    for (const auto& k : kinds)
        for (const auto& row : rows)
        {
            SCOPED_TRACE (juce::String (k.name) + " " + row.typed);
            const auto folder = folderOf (k);
            dialog.answer = folder.getChildFile (row.typed);
            dialog.questions.clear();
            save (k);
            EXPECT_TRUE (dialog.questions.isEmpty());
            EXPECT_TRUE (folder.getChildFile (juce::String (row.file) + k.extension).existsAsFile());
            EXPECT_EQ (rig.e().getStatusText(), "SAVED  |  " + juce::String (row.file).toUpperCase() + "  |  "
                                                    + k.savedIn + row.note);
        }
    for (auto skin : { Skin::velk, Skin::bench })
    {
        rig.e().applySkin (skin);
        dialog.answer = folderOf (kinds[0]).getChildFile ("snare: 2/b");
        save (kinds[0]);
        rig.e().timerCallback();
        velk::test::saveScreenshot (rig.render(), juce::String ("save-renamed-") + (skin == Skin::bench ? "bench" : "velk") + ".png");
    }
}

// A name with accents is upper-cased whole on the status line and in the question that asks about
// replacing it (the framework's own upper-casing left "CAFé ÑANDú éTé"); the file keeps the name as typed.
TEST_F (EditorSave, AccentsAreUpperCasedInTheStatusAndTheQuestion)
{
    const auto typed = juce::String::fromUTF8 ("café ñandú été");
    const auto shown = juce::String::fromUTF8 ("CAFÉ ÑANDÚ ÉTÉ");
    for (const auto& k : kinds)
    {
        SCOPED_TRACE (k.name);
        const auto folder = folderOf (k);
        dialog.answer = folder.getChildFile (typed);
        dialog.questions.clear();
        save (k);
        EXPECT_TRUE (folder.getChildFile (typed + k.extension).existsAsFile());
        EXPECT_EQ (rig.e().getStatusText(), "SAVED  |  " + shown + "  |  " + k.savedIn);

        dialog.yes = false;
        save (k);
        EXPECT_EQ (dialog.questions, juce::StringArray ("REPLACE " + shown + "?"));
    }
    for (auto skin : { Skin::velk, Skin::bench })
    {
        rig.e().applySkin (skin);
        rig.e().showStatus ("SAVED  |  " + shown + "  |  MY PRESETS");
        rig.e().timerCallback();
        velk::test::saveScreenshot (rig.render(), juce::String ("status-accents-") + (skin == Skin::bench ? "bench" : "velk") + ".png");
    }
}

// The window's own save dialog (where the desktop has none): RETURN in its name box saves the name as the
// SAVE button does, a "/" in it included, with the same note about what the file name could not hold.
// The framework's RETURN went into a folder "Kit: A" that does not exist and left "B test" in the box.
TEST (EditorSaveDialog, ReturnSavesTheNameAsTheSaveButtonDoes)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the desktop's own save dialog answers on this machine";
    struct Row
    {
        const char* typed;
        bool byReturn;
        const char* file;   // in MY PRESETS; "" nothing saved, the dialog still open
        const char* note;
    };
    const Row rows[] = {
        { "Kit: A/B test", true, "Kit AB test", "  |  NAME CHANGED: A FILE NAME CANNOT HOLD  : /" },
        { "Kit: A/B test", false, "Kit AB test", "  |  NAME CHANGED: A FILE NAME CANNOT HOLD  : /" },
        { "plain name", true, "plain name", "" },
        { "", true, "", "" },   // no name: RETURN does what the disabled SAVE button does, nothing
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.typed) + (row.byReturn ? " RETURN" : " SAVE"));
        emptyUserFolders();
        EditorRig rig;
        const auto folder = VelkMorvastProcessor::getUserPresetFolder();
        rig.e().savePreset();
        ASSERT_NE (rig.e().saveDialog, nullptr);
        auto& dialog = *rig.e().saveDialog;
        ASSERT_TRUE (dialog.box.isCurrentlyModal());
        EXPECT_EQ (dialog.browser.getRoot(), folder);

        dialog.nameBox().setText (row.typed);
        if (row.byReturn)
        {
            EXPECT_TRUE (dialog.nameBox().keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
        }
        else
        {
            juce::TextButton* saveKey = nullptr;
            for (auto* b : dialog.box.getContentComponent()->getChildren())
                if (auto* t = dynamic_cast<juce::TextButton*> (b); t != nullptr && t->getButtonText() == dialog.browser.getActionVerb())
                    saveKey = t;
            ASSERT_NE (saveKey, nullptr);
            saveKey->triggerClick();
        }

        if (juce::String (row.file).isEmpty())
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
            ASSERT_NE (rig.e().saveDialog, nullptr);
            EXPECT_TRUE (rig.e().saveDialog->box.isCurrentlyModal());
            EXPECT_TRUE (rig.e().getStatusText().isEmpty());
            continue;
        }
        ASSERT_TRUE (velk::test::pumpUntil ([&] { return rig.e().saveDialog == nullptr; }, 5000));
        EXPECT_TRUE (folder.getChildFile (juce::String (row.file) + ".morvast").existsAsFile());
        EXPECT_EQ (folder.findChildFiles (juce::File::findDirectories, true).size(), 0);
        EXPECT_EQ (rig.e().getStatusText(), "SAVED  |  " + velk::morvast::upperCase (row.file) + "  |  MY PRESETS" + row.note);
    }
}
