#include "ScoreFiles.h"
#include "EditorRig.h"
#include "support/StrictXml.h"

using namespace velk::morvast;
using namespace velk::test;

// A name typed or pasted into the SAVE dialog of a preset, a kit or a sequence with control characters in
// it: the file is named without them, the name the score takes and every file written hold none, and the
// status line says they were taken out (named, not shown).
TEST (EditorSaveNames, ControlCharactersNeverReachAFile)
{
    emptyUserFolders();
    EditorRig rig;
    paintSound (rig.p(), 0.35f, 4, 3);
    DialogAnswer dialog;
    dialog.install (rig.e());

    const auto ctrl = juce::String::charToString ((juce::juce_wchar) 1);
    const struct
    {
        const char* kind;
        int half;
        juce::File folder;
        const char* extension;
        const char* savedIn;
    } kinds[] = {
        { "preset", -1, VelkMorvastProcessor::getUserPresetFolder(), ".morvast", "MY PRESETS" },
        { "kit", 0, VelkMorvastProcessor::getUserKitFolder(), ".morvastkit", "MY KITS" },
        { "sequence", 1, VelkMorvastProcessor::getUserSequenceFolder(), ".morvastseq", "MY SEQUENCES" },
    };
    for (const auto& k : kinds)
    {
        SCOPED_TRACE (k.kind);
        dialog.answer = k.folder.getChildFile ("my" + ctrl + "take:2");
        if (k.half < 0)
            rig.e().savePreset();
        else
            rig.e().kitPicked (k.half == 1, VelkMorvastEditor::saveHalfId, {});

        const auto written = k.folder.getChildFile (juce::String ("mytake2") + k.extension);
        ASSERT_TRUE (written.existsAsFile());
        EXPECT_TRUE (holdsOnlyXmlCharacters (written.loadFileAsString()));
        EXPECT_FALSE (written.loadFileAsString().contains (ctrl));
        EXPECT_EQ (rig.e().getStatusText(), juce::String ("SAVED  |  MYTAKE2  |  ") + k.savedIn
                                                + "  |  NAME CHANGED: A FILE NAME CANNOT HOLD  : CONTROL CHARACTERS");
    }
    EXPECT_EQ (rig.p().getScore().presetName, "mytake2");
}
