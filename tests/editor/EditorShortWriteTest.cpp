// Saves on a nearly full disk: each kind of user file (and the window's settings) is written by its own
// writer from the editor
// while the disk takes only a few more bytes (the file layer's stand-in for a full disk cuts the write
// short the way the system does). Whatever the folder held stays byte for byte, no temporary file is
// left, and the status line says the save failed; with room, the same save succeeds.
#include <algorithm>
#include <map>

#include "ScoreFiles.h"
#include "EditorRig.h"
#include "ui/docks/PadPanel.h"
#include "processor/MidiMap.h"
#include "sound/FactoryParts.h"
#include "sound/PartFile.h"
#include "sound/ProductFolder.h"
#include "sound/SafeFileName.h"
#include "support/MessagePump.h"

using namespace velk::morvast;
using namespace velk::test;

namespace
{
// Every file directly in a folder, hidden ones too, with its bytes.
std::map<juce::String, juce::MemoryBlock> contentsOf (const juce::File& folder)
{
    std::map<juce::String, juce::MemoryBlock> files;
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
    {
        juce::MemoryBlock bytes;
        f.loadFileAsData (bytes);
        files[f.getFileName()] = bytes;
    }
    return files;
}

bool anyHidden (const std::map<juce::String, juce::MemoryBlock>& files)
{
    return std::any_of (files.begin(), files.end(), [] (const auto& f) { return f.first.startsWithChar ('.'); });
}

struct ShortWrite : ::testing::Test
{
    ShortWrite()
    {
        emptyUserFolders();
        getUserPartFolder().deleteRecursively();
        dialog.install (rig.e());
        // Every save after the first goes over the same file: the REPLACE question is answered yes.
        dialog.yes = true;
        inside (rig.p()).analyseRecording = [] (const juce::File&, Part& out, juce::String&, const std::function<bool()>&) {
            out = getFactoryParts()[3].part;
            return true;
        };
    }

    // A learn of the next controller on channel 3 for OUTPUT; the map file grows by one link.
    void learn()
    {
        ASSERT_TRUE (rig.p().getMidiMap().armLearn (GlobalParam::output));
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (3, ++controller, 64), 0);
        rig.p().getMidiMap().handleMidi (midi);
        inside (rig.p()).runMidi();
    }

    void makePartFromRecording()
    {
        auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velk-short-write/Snare Take.wav");
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("RIFF");
        rig.e().bench.benchView.filesDropped ({ file.getFullPathName() }, 500, 100);
        ASSERT_TRUE (pumpUntil ([this] { return ! rig.p().isAnalysing() && inside (rig.p()).recordingsPending == 0; }));
    }

    EditorRig rig;
    DialogAnswer dialog;
    int controller = 10;
    int painted = 0;
};

// One kind of save: the folder its file lies in, the save as the user makes it, and what the status
// line says when the save failed or worked.
struct Kind
{
    const char* name;
    std::function<juce::File()> folder;
    std::function<void (ShortWrite&)> save;
    std::function<bool (const juce::String&)> failed, saved;
};

std::function<bool (const juce::String&)> is (juce::String text)
{
    return [text] (const juce::String& s) { return s == text; };
}
std::function<bool (const juce::String&)> startsWith (juce::String text)
{
    return [text] (const juce::String& s) { return s.startsWith (text); };
}
std::function<bool (const juce::String&)> contains (juce::String text)
{
    return [text] (const juce::String& s) { return s.contains (text); };
}

// A save into "MINE" of its folder, the sound changed each time so the file changes too.
std::function<void (ShortWrite&)> scoreSave (int half, const char* extension)
{
    return [half, extension] (ShortWrite& t) {
        const int n = ++t.painted;
        paintSound (t.rig.p(), 0.1f + 0.1f * (float) (n % 8), n, 2);
        const auto folder = half < 0 ? VelkMorvastProcessor::getUserPresetFolder()
                                     : half == 0 ? VelkMorvastProcessor::getUserKitFolder()
                                                 : VelkMorvastProcessor::getUserSequenceFolder();
        t.dialog.answer = folder.getChildFile (juce::String ("MINE") + extension);
        if (half < 0)
            t.rig.e().savePreset();
        else
            t.rig.e().kitPicked (half == 1, VelkMorvastEditor::saveHalfId, {});
    };
}

juce::String learnedOutput()
{
    return "MIDI  |  " + velk::morvast::MidiMap::describeTarget (GlobalParam::output) + "  <  CC ";
}

const Kind kinds[] = {
    { "preset", [] { return VelkMorvastProcessor::getUserPresetFolder(); }, scoreSave (-1, ".morvast"),
      is ("PRESET  |  NOT SAVED"), is ("SAVED  |  MINE  |  MY PRESETS") },
    { "kit", [] { return VelkMorvastProcessor::getUserKitFolder(); }, scoreSave (0, ".morvastkit"),
      is ("KIT  |  NOT SAVED"), is ("SAVED  |  MINE  |  MY KITS") },
    { "sequence", [] { return VelkMorvastProcessor::getUserSequenceFolder(); }, scoreSave (1, ".morvastseq"),
      is ("SEQUENCE  |  NOT SAVED"), is ("SAVED  |  MINE  |  MY SEQUENCES") },
    { "part", [] { return getUserPartFolder(); }, [] (ShortWrite& t) { t.rig.e().bench.bodyMenuPicked (0, 0, {}, 2); },
      is ("PART  |  NOT SAVED"), [] (const juce::String& s) { return s.startsWith ("SAVED  |  ") && s.endsWith ("  |  MY PARTS"); } },
    { "part from a recording", [] { return getUserPartFolder(); }, [] (ShortWrite& t) { t.makePartFromRecording(); },
      contains ("  |  COULD NOT WRITE IT TO MY PARTS  |  "), contains ("  |  KEPT IN MY PARTS  |  ") },
    { "templates", [] { return productFolder(); },
      [] (ShortWrite& t) {
          if (t.rig.e().padPanel == nullptr)
              t.rig.e().toggle (VelkMorvastEditor::DockKind::wxyz);
          t.rig.e().padPanel->saveTemplate ("GROOVE " + juce::String (++t.painted));
      },
      is ("PAD  |  TEMPLATE NOT SAVED"), startsWith ("PAD  |  SAVED AS GROOVE ") },
    { "MIDI map", [] { return productFolder(); }, [] (ShortWrite& t) { t.learn(); },
      [] (const juce::String& s) { return s.startsWith (learnedOutput()) && s.endsWith ("  |  NOT SAVED"); },
      [] (const juce::String& s) { return s.startsWith (learnedOutput()) && ! s.contains ("NOT SAVED"); } },
    // A size picked from the view menu, another each time (85 % to 150 %), so the file changes too. A
    // pick that is stored says nothing: the status is cleared first, so what it says is this pick's.
    { "settings", [] { return VelkMorvastEditor::settingsFile().getParentDirectory(); },
      [] (ShortWrite& t) {
          t.rig.e().showStatus ({});
          t.rig.e().viewMenuPicked (VelkMorvastEditor::sizeFactors, 10 + ++t.painted % 6);
      },
      is ("SETTINGS  |  NOT SAVED"), [] (const juce::String& s) { return ! s.contains ("NOT SAVED"); } },
};
} // namespace

TEST_F (ShortWrite, TheOldFileStaysAndTheStatusSaysNotSaved)
{
    for (const auto& k : kinds)
    {
        SCOPED_TRACE (k.name);
        // A good file first (two, so the template and map files hold more than the disk will take).
        k.save (*this);
        k.save (*this);
        ASSERT_TRUE (k.saved (rig.e().getStatusText())) << rig.e().getStatusText();
        const auto before = contentsOf (k.folder());
        ASSERT_FALSE (before.empty());

        for (const juce::int64 room : { 0, 100 })
        {
            SCOPED_TRACE (room);
            {
                const ScopedDiskRoom nearlyFull (room);
                k.save (*this);
            }
            EXPECT_TRUE (k.failed (rig.e().getStatusText())) << rig.e().getStatusText();
            EXPECT_TRUE (contentsOf (k.folder()) == before);   // byte for byte, and nothing beside it
        }

        k.save (*this);
        EXPECT_TRUE (k.saved (rig.e().getStatusText())) << rig.e().getStatusText();
        const auto after = contentsOf (k.folder());
        EXPECT_FALSE (after == before);
        EXPECT_FALSE (anyHidden (after));
    }
}
