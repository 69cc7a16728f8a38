// The body menu, SAVE THIS PART, COPY between the bodies, the recording chooser and parts made from
// recordings, on the real editor over a real processor. The analysis itself is stood in for: what is
// tested here is the editor's wiring around it.

#include <atomic>
#include <set>

#include "EditorRig.h"
#include "support/MessagePump.h"
#include "sound/FactoryParts.h"
#include "sound/PartFile.h"
#include "processor/HistoryNames.h"

using namespace velk::morvast;
using velk::morvast::ui::HistoryPanel;
using velk::test::EditorRig;
using velk::test::pumpUntil;

namespace
{
struct Item
{
    juce::String menu;   // the submenu's title, empty at the top
    int id = 0;
    juce::String text;
    bool ticked = false;
    bool enabled = true;
    bool header = false;
    bool hasSubMenu = false;
};

std::vector<Item> itemsOf (const juce::PopupMenu& menu, const juce::String& title = {})
{
    std::vector<Item> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& i = it.getItem();
        items.push_back ({ title, i.itemID, i.text, i.isTicked, i.isEnabled, i.isSectionHeader, i.subMenu != nullptr });
        if (i.subMenu != nullptr)
            for (auto& sub : itemsOf (*i.subMenu, i.text))
                items.push_back (sub);
    }
    return items;
}

const Item* find (const std::vector<Item>& items, const juce::String& text)
{
    for (const auto& i : items)
        if (i.text == text)
            return &i;
    return nullptr;
}

int undoSteps (VelkMorvastProcessor& p) { return p.getUndoManager().getUndoDescriptions().size(); }

juce::Array<juce::File> partFolderFiles()
{
    return getUserPartFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*");
}

// A recording file (its content is never read: the analysis is stood in for).
juce::File recording (const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velk-recordings");
    folder.createDirectory();
    auto file = folder.getChildFile (name);
    file.replaceWithText ("RIFF");
    return file;
}

// Stands in for the analysis: answers a factory part, after `gate` opens when one is given.
void standIn (VelkMorvastProcessor& p, int factoryIndex, std::shared_ptr<std::atomic<bool>> gate = {})
{
    inside (p).analyseRecording = [factoryIndex, gate] (const juce::File&, Part& out, juce::String&, const std::function<bool()>& stop) {
        while (gate != nullptr && ! gate->load() && ! stop())
            juce::Thread::sleep (2);
        out = getFactoryParts()[(size_t) factoryIndex].part;
        return true;
    };
}

class EditorParts : public ::testing::Test
{
protected:
    void SetUp() override { getUserPartFolder().deleteRecursively(); }
    void TearDown() override { getUserPartFolder().deleteRecursively(); }
};
} // namespace

// BODY B of pad 3: the header names the pad, the body and its part; the copy item copies B onto A as
// one step.
TEST_F (EditorParts, HeaderAndCopyForBodyBOfPad3)
{
    EditorRig rig;
    auto& e = rig.e();
    auto& p = rig.p();
    const auto& factory = getFactoryParts();
    p.setPart (2, 1, factory[8]);
    const auto items = itemsOf (velk::morvast::ui::BenchSection::buildBodyMenu (2, 1, p.getScore().parts[2][1].name, {}));
    ASSERT_FALSE (items.empty());
    EXPECT_TRUE (items[0].header);
    EXPECT_EQ (items[0].text, "PAD 3  |  BODY B  |  " + factory[8].name);
    const auto* copy = find (items, "COPY B ONTO A");
    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (copy->id, 3);
    EXPECT_EQ (find (items, "COPY A ONTO B"), nullptr);
    EXPECT_EQ (find (itemsOf (velk::morvast::ui::BenchSection::buildBodyMenu (2, 0, "X", {})), "COPY A ONTO B")->id, 3);
    EXPECT_EQ (find (items, "MAKE A PART FROM A RECORDING ...")->id, 1);
    EXPECT_EQ (find (items, "SAVE THIS PART TO MY PARTS")->id, 2);

    const int steps = undoSteps (p);
    e.bench.bodyMenuPicked (2, 1, {}, 3);
    EXPECT_EQ (p.getScore().parts[2][0].name, factory[8].name);
    EXPECT_EQ (p.getScore().parts[2][0].part.numModes, factory[8].part.numModes);
    EXPECT_EQ (undoSteps (p), steps + 1);
    EXPECT_EQ (e.getStatusText(), "PART  |  COPIED  |  UNDO TAKES IT BACK");

    // Dismissed, or an id nothing answers to: nothing.
    for (int id : { 0, -1, 4, 999, 1037, 5000 })
        e.bench.bodyMenuPicked (2, 1, {}, id);
    EXPECT_EQ (undoSteps (p), steps + 1);
}

// Every factory part once, in its category's submenu, the submenus in the order of the categories'
// first parts; the part on the body ticked and no other.
TEST_F (EditorParts, FactoryItemsByCategory)
{
    const auto& factory = getFactoryParts();
    const auto items = itemsOf (velk::morvast::ui::BenchSection::buildBodyMenu (0, 0, factory[5].name, {}));

    std::vector<juce::String> menus, expectedMenus;
    std::set<int> ids;
    for (const auto& part : factory)
        if (std::find (expectedMenus.begin(), expectedMenus.end(), part.kind) == expectedMenus.end())
            expectedMenus.push_back (part.kind);
    for (const auto& i : items)
    {
        if (i.hasSubMenu && i.text != "MY PARTS")
            menus.push_back (i.text);
        if (i.id < 1000 || i.id >= 5000)
            continue;
        const int index = i.id - 1000;
        ASSERT_LT (index, (int) factory.size());
        EXPECT_TRUE (ids.insert (i.id).second) << i.id;
        EXPECT_EQ (i.text, factory[(size_t) index].name);
        EXPECT_EQ (i.menu, factory[(size_t) index].kind);
        EXPECT_EQ (i.ticked, index == 5) << i.text;
    }
    EXPECT_EQ (ids.size(), 37u);
    EXPECT_EQ (*ids.begin(), 1000);
    EXPECT_EQ (*ids.rbegin(), 1036);
    EXPECT_EQ (menus, expectedMenus);
}

// MY PARTS is there but disabled without part files; with some, one item per file in the sorted order,
// ids from 5000, never ticked.
TEST_F (EditorParts, MyPartsDisabledWhenEmptyOtherwiseSorted)
{
    auto items = itemsOf (velk::morvast::ui::BenchSection::buildBodyMenu (0, 0, "X", {}));
    const auto* mine = find (items, "MY PARTS");
    ASSERT_NE (mine, nullptr);
    EXPECT_FALSE (mine->enabled);

    for (const char* name : { "snare", "Bell", "anvil" })
        ASSERT_TRUE (savePartFile (userPartFileFor (name), name, getFactoryParts()[2].part));
    const auto files = VelkMorvastProcessor::getUserPartFiles();
    items = itemsOf (velk::morvast::ui::BenchSection::buildBodyMenu (0, 0, "Bell", files));
    mine = find (items, "MY PARTS");
    ASSERT_NE (mine, nullptr);
    EXPECT_TRUE (mine->enabled);
    std::vector<std::pair<int, juce::String>> listed;
    for (const auto& i : items)
        if (i.menu == "MY PARTS")
        {
            listed.push_back ({ i.id, i.text });
            EXPECT_FALSE (i.ticked);
        }
    const std::vector<std::pair<int, juce::String>> expected { { 5000, "anvil" }, { 5001, "Bell" }, { 5002, "snare" } };
    EXPECT_EQ (listed, expected);
}

// A factory pick puts that part on the body as one named step and says so; a user file puts its part
// on, under its stored name; one that no longer reads changes nothing.
TEST_F (EditorParts, FactoryAndUserPicks)
{
    EditorRig rig;
    auto& e = rig.e();
    auto& p = rig.p();
    const auto& factory = getFactoryParts();

    e.bench.bodyMenuPicked (4, 1, {}, 1000 + 17);
    EXPECT_EQ (p.getScore().parts[4][1].name, factory[17].name);
    EXPECT_EQ (::velk::morvast::HistoryNames::labelOf (p.getUndoManager().getUndoDescription()), "PART  " + factory[17].name + " ON 5 B");
    EXPECT_EQ (e.getStatusText(), "PART  |  " + factory[17].name + " ON B");

    const auto good = userPartFileFor ("file name");
    ASSERT_TRUE (savePartFile (good, "STORED NAME", factory[21].part));
    const auto bad = getUserPartFolder().getChildFile ("bad.part");
    ASSERT_TRUE (bad.replaceWithText ("<NOT_A_PART/>"));
    const juce::Array<juce::File> files { bad, good };

    const int steps = undoSteps (p);
    e.showStatus ("BEFORE");
    e.bench.bodyMenuPicked (4, 0, files, 5000);
    EXPECT_EQ (undoSteps (p), steps);
    EXPECT_NE (p.getScore().parts[4][0].name, "STORED NAME");
    EXPECT_EQ (e.getStatusText(), "BEFORE");

    e.bench.bodyMenuPicked (4, 0, files, 5001);
    EXPECT_EQ (p.getScore().parts[4][0].name, "STORED NAME");
    EXPECT_EQ (p.getScore().parts[4][0].kind, "MINE");
    EXPECT_EQ (p.getScore().parts[4][0].part.numModes, factory[21].part.numModes);
    EXPECT_EQ (undoSteps (p), steps + 1);
    EXPECT_EQ (e.getStatusText(), "PART  |  STORED NAME ON A");

    // A file deleted after the menu was built is a file that no longer reads.
    good.deleteFile();
    e.bench.bodyMenuPicked (4, 1, files, 5001);
    EXPECT_EQ (undoSteps (p), steps + 1);
}

// Saving twice: the second file is numbered, its stored name is its file's name, each says where it
// went; no undo step, the body keeps its part's name and the drawer lists both.
TEST_F (EditorParts, SaveTwiceNumbersTheSecondFile)
{
    EditorRig rig;
    auto& e = rig.e();
    auto& p = rig.p();
    ASSERT_EQ (p.getScore().parts[0][0].name, "CARDBOARD BOX");
    const int steps = undoSteps (p);

    e.bench.bodyMenuPicked (0, 0, {}, 2);
    EXPECT_EQ (e.getStatusText(), "SAVED  |  CARDBOARD BOX  |  MY PARTS");
    e.bench.bodyMenuPicked (0, 0, {}, 2);
    EXPECT_EQ (e.getStatusText(), "SAVED  |  CARDBOARD BOX (2)  |  MY PARTS");

    const auto folder = getUserPartFolder();
    NamedPart first, second;
    ASSERT_TRUE (loadPartFile (folder.getChildFile ("CARDBOARD BOX.part"), first));
    ASSERT_TRUE (loadPartFile (folder.getChildFile ("CARDBOARD BOX (2).part"), second));
    EXPECT_EQ (first.name, "CARDBOARD BOX");
    EXPECT_EQ (second.name, "CARDBOARD BOX (2)");
    EXPECT_EQ (second.part.numModes, p.getScore().parts[0][0].part.numModes);
    EXPECT_EQ (partFolderFiles().size(), 2);

    EXPECT_EQ (undoSteps (p), steps);
    EXPECT_EQ (p.getScore().parts[0][0].name, "CARDBOARD BOX");
    e.parts.drawerView.finishLoading();
    const auto& rows = e.parts.drawerView.rows;
    ASSERT_GE (rows.size(), 2u);
    // Sorted by path: the blank before "(2)" comes before the dot of ".part".
    EXPECT_EQ (rows[rows.size() - 2].part.name, "CARDBOARD BOX (2)");
    EXPECT_EQ (rows.back().part.name, "CARDBOARD BOX");
}

// A part's name comes from files: whatever it is, its saved file lands directly in the Parts folder and
// nothing is written anywhere else.
TEST_F (EditorParts, HostileNamesStayInTheFolder)
{
    EditorRig rig;
    auto& e = rig.e();
    auto& p = rig.p();
    const auto folder = getUserPartFolder();
    const auto outside = folder.getParentDirectory();
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    ASSERT_TRUE (folder.createDirectory());
    const int outsideBefore = outside.getNumberOfChildFiles (juce::File::findFilesAndDirectories);
    const int homeBefore = home.getNumberOfChildFiles (juce::File::findFilesAndDirectories);

    const char* names[] = { "../x", "../../../../../../tmp/velk-evil", "~x", "~/x", ".hidden", "", "..", "a/b", "C:\\x" };
    int made = 0;
    for (const char* name : names)
    {
        auto part = getFactoryParts()[1];
        part.name = name;
        p.setPart (0, 0, part);
        e.bench.bodyMenuPicked (0, 0, {}, 2);
        EXPECT_TRUE (e.getStatusText().startsWith ("SAVED  |  ")) << name << ": " << e.getStatusText();
        EXPECT_EQ (partFolderFiles().size(), ++made) << name;
    }
    for (const auto& f : partFolderFiles())
    {
        EXPECT_EQ (f.getParentDirectory(), folder);
        EXPECT_FALSE (f.getFileName().startsWithChar ('.')) << f.getFileName();
        EXPECT_TRUE (f.existsAsFile());
    }
    // A taken name at the length limit still gets its number.
    auto longPart = getFactoryParts()[1];
    longPart.name = juce::String::repeatedString ("L", 300);
    p.setPart (0, 0, longPart);
    e.bench.bodyMenuPicked (0, 0, {}, 2);
    e.bench.bodyMenuPicked (0, 0, {}, 2);
    EXPECT_TRUE (e.getStatusText().endsWith (" (2)  |  MY PARTS")) << e.getStatusText();
    EXPECT_EQ (partFolderFiles().size(), made + 2);

    EXPECT_EQ (outside.getNumberOfChildFiles (juce::File::findFilesAndDirectories), outsideBefore);
    EXPECT_EQ (home.getNumberOfChildFiles (juce::File::findFilesAndDirectories), homeBefore);
    EXPECT_FALSE (juce::File ("/tmp/velk-evil.part").exists());
}

// A part that cannot be written says so in the house style, and changes nothing.
TEST_F (EditorParts, AFailedSaveSaysNotSaved)
{
    EditorRig rig;
    auto& e = rig.e();
    auto& p = rig.p();
    const auto folder = getUserPartFolder();
    folder.getParentDirectory().createDirectory();
    ASSERT_TRUE (folder.replaceWithText ("a file where the folder should be"));
    const int steps = undoSteps (p);
    const auto rows = e.parts.drawerView.rows.size();

    e.bench.bodyMenuPicked (0, 0, {}, 2);
    EXPECT_EQ (e.getStatusText(), "PART  |  NOT SAVED");
    EXPECT_EQ (undoSteps (p), steps);
    EXPECT_EQ (e.parts.drawerView.rows.size(), rows);
    EXPECT_TRUE (folder.existsAsFile());
    folder.deleteFile();
}

// The chooser is asked for recordings; cancelling it, or answering a folder or a missing file, starts
// nothing.
TEST_F (EditorParts, ACancelledChooserOrAFolderStartsNothing)
{
    EditorRig rig;
    auto& e = rig.e();
    auto& p = rig.p();
    standIn (p, 3);
    juce::String title, patterns;
    bool save = true;
    juce::File answer, start;
    e.chooseFile = [&] (const juce::String& t, const juce::File& from, const juce::String& pat, bool s,
                        std::function<void (juce::File)> done) {
        title = t;
        start = from;
        patterns = pat;
        save = s;
        done (answer);
    };

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    for (const auto& a : { juce::File(), folder, folder.getChildFile ("no such recording.wav") })
    {
        answer = a;
        e.bench.bodyMenuPicked (0, 0, {}, 1);
        EXPECT_EQ (title, "A recording to make a part from");
        EXPECT_EQ (start, juce::File::getSpecialLocation (juce::File::userMusicDirectory));
        EXPECT_EQ (patterns, "*.wav;*.aif;*.aiff;*.flac;*.mp3;*.m4a;*.caf");
        EXPECT_FALSE (save);
        EXPECT_FALSE (p.isAnalysing()) << a.getFullPathName();
        EXPECT_EQ (inside (p).recordingsPending, 0);
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_TRUE (partFolderFiles().isEmpty());
}

// A recording dropped on BODY B becomes that body's part: the processor's texts, a part file, one step,
// and the drawer lists the new part.
TEST_F (EditorParts, ADropBecomesAPartOnTheRightBody)
{
    EditorRig rig;
    auto& e = rig.e();
    auto& p = rig.p();
    e.selectPad (6);
    standIn (p, 11);
    const int steps = undoSteps (p);
    const auto file = recording ("Deep Tom.wav");

    e.bench.benchView.filesDropped ({ file.getFullPathName() }, 500, 100);
    EXPECT_EQ (e.getStatusText(), "LISTENING TO DEEP TOM.WAV ...");
    EXPECT_TRUE (p.isAnalysing());
    ASSERT_TRUE (pumpUntil ([&] { return ! p.isAnalysing(); }));

    EXPECT_EQ (p.getScore().parts[6][1].name, "DEEP TOM");
    EXPECT_EQ (p.getScore().parts[6][1].part.numModes, getFactoryParts()[11].part.numModes);
    EXPECT_NE (p.getScore().parts[6][0].name, "DEEP TOM");
    EXPECT_EQ (e.getStatusText(), "NEW PART  |  DEEP TOM ON PAD 7 B  |  KEPT IN MY PARTS  |  UNDO TAKES IT OFF");
    EXPECT_TRUE (getUserPartFolder().getChildFile ("DEEP TOM.part").existsAsFile());
    EXPECT_EQ (undoSteps (p), steps + 1);
    e.parts.drawerView.finishLoading();
    EXPECT_EQ (e.parts.drawerView.rows.back().part.name, "DEEP TOM");
}

// After "B", MAKE A PART asks for a recording and the part lands on BODY B of the selected pad.
TEST_F (EditorParts, BThenMakeAPartLandsOnBodyB)
{
    EditorRig rig;
    auto& e = rig.e();
    auto& p = rig.p();
    e.selectPad (1);
    standIn (p, 14);
    const auto file = recording ("glass.wav");
    e.chooseFile = [&] (const juce::String&, const juce::File&, const juce::String&, bool,
                        std::function<void (juce::File)> done) { done (file); };

    velk::test::Pointer (e).click (e.parts.drawerBKey);
    ASSERT_EQ (e.parts.getDrawerBody(), 1);
    velk::test::Pointer (e).click (e.parts.makePartKey);
    ASSERT_TRUE (pumpUntil ([&] { return ! p.isAnalysing() && inside (p).recordingsPending == 0; }));
    EXPECT_EQ (p.getScore().parts[1][1].name, "GLASS");
    EXPECT_NE (p.getScore().parts[1][0].name, "GLASS");
}

// The editor closed while the analysis runs: the part still lands on its body and in the folder; the
// late result touches nothing of the editor.
TEST_F (EditorParts, EditorDeletedBeforeTheAnalysisEnds)
{
    EditorRig rig;
    auto& p = rig.p();
    auto gate = std::make_shared<std::atomic<bool>> (false);
    standIn (p, 6, gate);
    rig.e().parts.makePartFrom (0, recording ("late bell.wav"));
    ASSERT_TRUE (p.isAnalysing());

    rig.editor.reset();
    gate->store (true);
    ASSERT_TRUE (pumpUntil ([&] { return ! p.isAnalysing(); }));
    EXPECT_EQ (p.getScore().parts[0][0].name, "LATE BELL");
    EXPECT_TRUE (getUserPartFolder().getChildFile ("LATE BELL.part").existsAsFile());
}

// A part named with a "/" is saved as one file directly in the Parts folder, which the drawer lists.
TEST_F (EditorParts, ASeparatorInTheNameMakesNoSubfolder)
{
    EditorRig rig;
    auto& e = rig.e();
    auto part = getFactoryParts()[1];
    part.name = "drums/kick: take 2?";
    rig.p().setPart (0, 0, part);
    e.bench.bodyMenuPicked (0, 0, {}, 2);

    EXPECT_EQ (e.getStatusText(), "SAVED  |  drumskick take 2  |  MY PARTS");
    const auto folder = getUserPartFolder();
    EXPECT_TRUE (folder.getChildFile ("drumskick take 2.part").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("drums").exists());
    EXPECT_EQ (partFolderFiles().size(), 1);
    e.parts.drawerView.finishLoading();
    ASSERT_FALSE (e.parts.drawerView.rows.empty());
    EXPECT_EQ (e.parts.drawerView.rows.back().part.name, "drumskick take 2");
}
