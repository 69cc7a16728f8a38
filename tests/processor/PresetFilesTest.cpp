/*
 * Checks how whole presets, kits and sequences are saved, read back, applied, listed and given
 * file names. Reading and applying are separate steps: readPresetFile fills a value table and a
 * score owned by the caller and leaves the live sound alone, then applyKit or applySequence copies
 * one half of them into the processor as a single undo step. Most tests fill a processor through
 * makeSound, take a Snapshot and compare against it afterwards. Files go to scratch folders that
 * are wiped first, or to the user folders where the folder itself is under test.
 */
#include <gtest/gtest.h>

#include "processor/PresetFiles.h"
#include "processor/StateText.h"
#include "sound/FactoryParts.h"
#include "sound/PartFile.h"
#include "support/HostileXml.h"
#include "support/ProcessorFixture.h"
#include "processor/HistoryNames.h"

#include <cmath>

using namespace velk::morvast;
using velk::test::makeProcessor;

namespace
{

// Reads the table's parameters in their own units rather than normalised, in the same layout that
// readPresetFile fills, so the two can be compared directly. The four pad axes have no slot here.
ParamValues plainValues (VelkMorvastProcessor& p)
{
    ParamValues v {};
    for (int i = 0; i < numParams; ++i)
        v[(size_t) i] = p.rawValue (i);
    return v;
}

// A sound unlike the default one in every half: parameters, parts, pattern and names.
void makeSound (VelkMorvastProcessor& p, float normalised, int partIndex, int row)
{
    // One normalised value goes to every parameter, so each lands at the same point of its own
    // travel, whatever its range.
    for (auto* param : inside (p).params)
        param->setValueNotifyingHost (normalised);
    const auto& factory = getFactoryParts();
    for (int pad = 0; pad < numPads; ++pad)
        inside (p).score.parts[pad][1] = factory[(size_t) partIndex];
    // Pad 2's first body gets a part that is not taken from the factory list, so a file has to
    // carry the part itself and not just the name of a built-in one.
    inside (p).score.parts[2][0] = { "MY OWN " + juce::String (partIndex), "MINE", makeIdeal (Ideal::plate, 50.0f + (float) partIndex) };
    inside (p).score.pattern = Pattern();
    // Two sounds made with different rows differ in velocity, chance and row length, so a pattern
    // taken from the wrong one shows.
    inside (p).score.pattern.velocity[row][3] = 0.5f;
    inside (p).score.pattern.chance[row][4] = 0.25f;
    inside (p).score.pattern.rowLength[row] = 9;
    inside (p).score.presetName = "SOUND " + juce::String (partIndex);
    inside (p).score.kitName = "KIT " + juce::String (partIndex);
    inside (p).score.sequenceName = "SEQ " + juce::String (partIndex);
    p.getValueTreeState().copyState();   // the framework's timer would have written the values into the tree by now
    // Setting the parameters may have left undo steps. With the history emptied here, later checks
    // can count the steps that the call under test adds.
    p.getUndoManager().clearUndoHistory();
}

// Mirrors the split between the halves: a sequence owns seqOn to swing, both ends included, and a
// kit owns the other parameters below tempo. Parameters from tempo on are never taken by a kit.
bool takenByKit (int i) { return i < tempo && (i < seqOn || i > swing); }
bool takenBySequence (int i) { return i >= seqOn && i <= swing; }

// Deleting the folder first keeps files of an earlier run out of the results. It also means a test
// must call this once per name, since a second call would wipe what the first one received.
juce::File scratchFolder (const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velk-preset-files").getChildFile (name);
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

// Holds copies of the values and the score, so it keeps the state from the moment it was made
// while the processor goes on changing.
struct Snapshot
{
    explicit Snapshot (VelkMorvastProcessor& p) : values (plainValues (p)), score (p.getScore()) {}
    ParamValues values;
    VelkMorvastProcessor::Score score;
};

void expectUnchanged (VelkMorvastProcessor& p, const Snapshot& s)
{
    EXPECT_EQ (plainValues (p), s.values);
    EXPECT_TRUE (VelkMorvastProcessor::sameScore (p.getScore(), s.score));
    // The names are compared one by one because sameScore does not look at the preset name: the
    // read test below expects it to be true for two scores whose preset names differ.
    EXPECT_EQ (p.getScore().presetName, s.score.presetName);
    EXPECT_EQ (p.getScore().kitName, s.score.kitName);
    EXPECT_EQ (p.getScore().sequenceName, s.score.sequenceName);
}

} // namespace

TEST (PresetFiles, FoldersLieSideBySideInTheProductFolder)
{
    const auto presets = VelkMorvastProcessor::getUserPresetFolder();
    EXPECT_EQ (presets.getFileName(), "Presets");
    EXPECT_EQ (presets.getParentDirectory().getFileName(), "VELK MORVAST");
    EXPECT_EQ (presets.getParentDirectory().getParentDirectory().getFileName(), "Oskelane");
    EXPECT_EQ (VelkMorvastProcessor::getUserKitFolder(), presets.getSiblingFile ("Kits"));
    EXPECT_EQ (VelkMorvastProcessor::getUserSequenceFolder(), presets.getSiblingFile ("Sequences"));
    // The user's parts live beside the other three folders, under the same parent.
    EXPECT_EQ (presets.getParentDirectory(), getUserPartFolder().getParentDirectory());
}

TEST (PresetFiles, PresetWriterWritesTheStateTreeAsWrappedText)
{
    auto p = makeProcessor();
    makeSound (*p, 0.3f, 4, 2);
    const Snapshot before (*p);

    const auto folder = VelkMorvastProcessor::getUserPresetFolder().getChildFile ("deeper");
    // Removing the whole preset folder forces the save to create two levels of folders by itself.
    folder.getParentDirectory().deleteRecursively();
    ASSERT_TRUE (savePresetFile (*p, folder.getChildFile ("bright.txt")));

    const auto file = folder.getChildFile ("bright.morvast");
    ASSERT_TRUE (file.existsAsFile());
    // The given extension is replaced, not added to: bright.txt becomes bright.morvast and nothing
    // is written under the first name.
    EXPECT_FALSE (folder.getChildFile ("bright.txt").exists());
    EXPECT_EQ (p->getScore().presetName, "bright");
    EXPECT_EQ (plainValues (*p), before.values);
    // A save renames the live preset after the file but is no edit, so it must not add an undo
    // step.
    EXPECT_FALSE (p->getUndoManager().canUndo());
    // A single entry in the folder shows that no temporary file stays behind after the save.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no).size(), 1);

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE (text.contains ("\r\n  <PARAM"));
    const auto tree = juce::ValueTree::fromXml (text);
    EXPECT_TRUE (tree.hasType ("VELK_MORVAST"));
    EXPECT_EQ (tree["presetName"].toString(), "bright");
    // Only the kit and sequence files are marked with "holds"; a whole preset goes without it.
    EXPECT_FALSE (tree.hasProperty ("holds"));
    // These children are kept out of preset files, so loading someone's preset cannot bring along
    // MIDI or VAIVEN settings. The pad and the parts do travel with the sound.
    for (const char* pluginOnly : { "MIDI_MAP", "MIDI_SETTINGS", "VAIVEN" })
        EXPECT_FALSE (tree.getChildWithName (pluginOnly).isValid()) << pluginOnly;
    EXPECT_TRUE (tree.getChildWithName ("PAD").isValid());
    EXPECT_TRUE (tree.getChildWithName ("PARTS").isValid());

    // Saving again replaces the file whole.
    inside (*p).score.pattern.velocity[0][0] = 1.0f;
    ASSERT_TRUE (savePresetFile (*p, file));
    // The velocity set just above for row 0, step 0 appears in the pattern text as 0.0=1.000.
    EXPECT_TRUE (file.loadFileAsString().contains ("0.0=1.000"));
}

TEST (PresetFiles, AFailedWriteKeepsTheOldNameAndFile)
{
    auto p = makeProcessor();
    inside (*p).score.presetName = "OLD";

    const auto folder = scratchFolder ("failing");
    const auto blocker = folder.getChildFile ("not a folder");
    // A plain file stands where the target's parent folder should be, so the folder cannot be
    // created and the write has to fail whatever the user's rights are.
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    EXPECT_FALSE (savePresetFile (*p, blocker.getChildFile ("new.morvast")));
    // The live name follows the file only once the write has succeeded; otherwise the sound would
    // carry the name of a preset that does not exist.
    EXPECT_EQ (p->getScore().presetName, "OLD");
    EXPECT_FALSE (saveHalfFile (*p, blocker.getChildFile ("new.morvastkit"), false));

    // A folder standing where the file should go is not replaced.
    ASSERT_TRUE (folder.getChildFile ("taken.morvast").createDirectory());
    EXPECT_FALSE (savePresetFile (*p, folder.getChildFile ("taken.morvast")));
    EXPECT_EQ (p->getScore().presetName, "OLD");
    EXPECT_TRUE (folder.getChildFile ("taken.morvast").isDirectory());
}

TEST (PresetFiles, HalfWritersMarkTheFileAndLeaveTheSoundAlone)
{
    auto p = makeProcessor();
    makeSound (*p, 0.6f, 7, 5);
    const Snapshot before (*p);

    const auto folder = scratchFolder ("halves");
    ASSERT_TRUE (saveHalfFile (*p, folder.getChildFile ("drums"), false));
    // The last argument picks the half, true for a sequence, and decides the extension too:
    // "drums" gains .morvastkit and "groove.morvast" turns into groove.morvastseq.
    ASSERT_TRUE (saveHalfFile (*p, folder.getChildFile ("groove.morvast"), true));
    // Unlike savePresetFile, writing a half does not rename the live preset.
    expectUnchanged (*p, before);

    const auto kit = juce::ValueTree::fromXml (folder.getChildFile ("drums.morvastkit").loadFileAsString());
    const auto seq = juce::ValueTree::fromXml (folder.getChildFile ("groove.morvastseq").loadFileAsString());
    EXPECT_EQ (kit["holds"].toString(), "KIT");
    // Inside the file, presetName is the file's own name, while kitName stays the one the sound
    // had, "KIT 7" here.
    EXPECT_EQ (kit["presetName"].toString(), "drums");
    EXPECT_EQ (kit["kitName"].toString(), before.score.kitName);
    EXPECT_EQ (seq["holds"].toString(), "SEQUENCE");
    EXPECT_EQ (seq["presetName"].toString(), "groove");
}

TEST (PresetFiles, ReadPresetFileGivesValuesAndScoreAndLeavesTheLiveSound)
{
    auto writer = makeProcessor();
    makeSound (*writer, 0.35f, 9, 6);
    const auto file = scratchFolder ("read").getChildFile ("one.morvast");
    ASSERT_TRUE (savePresetFile (*writer, file));

    auto reader = makeProcessor();
    // The reader gets a different sound, pad and program from the writer's, so the checks below
    // can tell what came from the file and what came from the live state.
    makeSound (*reader, 0.8f, 3, 1);
    reader->selectPad (4);
    inside (*reader).score.currentProgram = 7;
    const Snapshot before (*reader);

    ParamValues values {};
    VelkMorvastProcessor::Score score;
    ASSERT_TRUE (reader->readPresetFile (file, values, score));
    expectUnchanged (*reader, before);

    // Compared exactly, without a tolerance: the numbers written as text must read back as the
    // very same floats.
    EXPECT_EQ (values, plainValues (*writer));
    EXPECT_TRUE (VelkMorvastProcessor::sameScore (score, writer->getScore()));
    // Names alone would not show a damaged part, so the user-made one is compared by its full text
    // form.
    EXPECT_EQ (toText (score.parts[2][0].part), toText (writer->getScore().parts[2][0].part));
    EXPECT_EQ (score.kitName, writer->getScore().kitName);
    EXPECT_EQ (score.sequenceName, writer->getScore().sequenceName);
    // The file's preset name is not read: the live name, program and pad come along.
    EXPECT_EQ (score.presetName, before.score.presetName);
    EXPECT_EQ (score.currentProgram, 7);
    EXPECT_EQ (score.selectedPad, 4);
}

// Any of the three kinds serves as a kit or as a sequence: each takes its own half only.
TEST (PresetFiles, EachKindAppliesAsKitOrSequenceAsOneUndoStep)
{
    auto writer = makeProcessor();
    makeSound (*writer, 0.35f, 9, 6);
    const auto folder = scratchFolder ("apply");
    const juce::File files[] = { folder.getChildFile ("a.morvast"), folder.getChildFile ("b.morvastkit"),
                                 folder.getChildFile ("c.morvastseq") };
    // The three files are written from one sound. The loop below expects the same result from
    // each, which means that even a file marked KIT carries the sequence half and the other way
    // round.
    ASSERT_TRUE (savePresetFile (*writer, files[0]));
    ASSERT_TRUE (saveHalfFile (*writer, files[1], false));
    ASSERT_TRUE (saveHalfFile (*writer, files[2], true));
    const auto source = plainValues (*writer);

    for (const auto& file : files)
        for (const bool sequence : { false, true })
        {
            SCOPED_TRACE (file.getFileName() + (sequence ? " as sequence" : " as kit"));
            // A new processor for each of the six combinations keeps the undo history and the
            // starting sound the same every time.
            auto p = makeProcessor();
            makeSound (*p, 0.8f, 3, 1);
            const Snapshot before (*p);

            ParamValues values {};
            VelkMorvastProcessor::Score score;
            ASSERT_TRUE (p->readPresetFile (file, values, score));
            const auto name = file.getFileNameWithoutExtension();
            if (sequence)
                p->applySequence (values, score.pattern, name);
            else
                p->applyKit (values, score.parts, name);

            const auto now = plainValues (*p);
            // Walks the whole table, so a parameter that leaks over from the other half fails just
            // as one that was not taken.
            for (int i = 0; i < numParams; ++i)
            {
                const bool taken = sequence ? takenBySequence (i) : takenByKit (i);
                EXPECT_EQ (now[(size_t) i], taken ? source[(size_t) i] : before.values[(size_t) i]) << i;
            }
            if (sequence)
            {
                EXPECT_EQ (p->getScore().pattern, writer->getScore().pattern);
                // The half is named after the file it came from, a, b or c, and not after the "SEQ
                // 9" stored inside.
                EXPECT_EQ (p->getScore().sequenceName, name);
                EXPECT_EQ (p->getScore().kitName, before.score.kitName);
                EXPECT_EQ (p->getScore().parts[2][0].name, before.score.parts[2][0].name);
            }
            else
            {
                EXPECT_EQ (p->getScore().parts[2][0].name, writer->getScore().parts[2][0].name);
                // Pad 5's second body is a factory part and pad 2's first one is user-made; both
                // kinds have to arrive.
                EXPECT_EQ (p->getScore().parts[5][1].name, writer->getScore().parts[5][1].name);
                EXPECT_EQ (p->getScore().kitName, name);
                EXPECT_EQ (p->getScore().sequenceName, before.score.sequenceName);
                EXPECT_EQ (p->getScore().pattern, before.score.pattern);
            }
            EXPECT_EQ (p->getScore().presetName, before.score.presetName);

            const auto label = ::velk::morvast::HistoryNames::labelOf (p->getUndoManager().getUndoDescription());
            // The undo name also carries a time, so its label is cut out before comparing. For
            // a.morvast taken as a kit it reads "KIT  a".
            EXPECT_EQ (label, (sequence ? "SEQUENCE  " : "KIT  ") + name);
            ASSERT_TRUE (p->getUndoManager().undo());
            // One undo empties the history, which proves that values, parts or pattern, and name
            // were changed as a single step.
            EXPECT_FALSE (p->getUndoManager().canUndo());
            expectUnchanged (*p, before);
        }
}

TEST (PresetFiles, FileValuesComeBackAsWrittenAndAreBoundedWhenApplied)
{
    const auto& level = getParamSpec (padIndex (0, PadParam::level));
    const auto& size = getParamSpec (padIndex (1, PadParam::aSize));
    const auto& decay = getParamSpec (padIndex (1, PadParam::aDecay));
    const auto& rate = getParamSpec (seqRate);
    const auto file = scratchFolder ("odd").getChildFile ("odd.morvast");
    // A small hand-written file with a value above its range, a NaN, a number too large for a
    // float and one below its range. It has no parts or pattern, and holds entries that have no
    // slot in the value table; it must still read.
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\"?>\n<VELK_MORVAST>"
                                       "<PARAM id=\"" + level.id + "\" value=\"5\"/>"
                                       "<PARAM id=\"" + size.id + "\" value=\"nan\"/>"
                                       "<PARAM id=\"" + decay.id + "\" value=\"1e300\"/>"
                                       "<PARAM id=\"" + rate.id + "\" value=\"-7\"/>"
                                       "<PARAM id=\"padX\" value=\"0.5\"/><JUNK id=\"" + level.id + "x\" value=\"1\"/>"
                                       "</VELK_MORVAST>"));
    auto p = makeProcessor();
    ParamValues values {};
    VelkMorvastProcessor::Score score;
    ASSERT_TRUE (p->readPresetFile (file, values, score));
    EXPECT_EQ (values[(size_t) padIndex (0, PadParam::level)], 5.0f);                 // unclamped
    EXPECT_EQ (values[(size_t) padIndex (1, PadParam::aSize)], size.defaultValue);    // NaN: default
    EXPECT_EQ (values[(size_t) padIndex (1, PadParam::aDecay)], decay.defaultValue);  // no float: default
    // Range limits are not the reader's job: finite numbers pass through as they are, and only
    // those that cannot be stored as a finite float fall back to the default.
    EXPECT_EQ (values[seqRate], -7.0f);
    // What the file does not mention gets its default and not the live value: parameters from the
    // table, an empty pattern, and the first factory part for the bodies.
    EXPECT_EQ (values[(size_t) padIndex (4, PadParam::tune)], getParamSpec (padIndex (4, PadParam::tune)).defaultValue);
    EXPECT_EQ (score.pattern, Pattern());
    EXPECT_EQ (score.parts[0][0].name, getFactoryParts().front().name);

    p->applyKit (values, score.parts, "odd");
    // The limits are enforced on applying: 5 becomes the top of level's range, and the sequence
    // rate of -7 below becomes its minimum.
    EXPECT_EQ (p->rawValue (padIndex (0, PadParam::level)), level.max);
    p->applySequence (values, score.pattern, "odd");
    EXPECT_EQ (p->rawValue (seqRate), rate.min);

    // Non-finite values handed straight to an apply leave their parameters as they were.
    const float sizeBefore = p->rawValue (padIndex (1, PadParam::aSize));
    // The reader already replaces NaN, so it is put into the table by hand to reach the check
    // inside applyKit.
    values[(size_t) padIndex (1, PadParam::aSize)] = std::numeric_limits<float>::quiet_NaN();
    p->applyKit (values, score.parts, "nan");
    EXPECT_EQ (p->rawValue (padIndex (1, PadParam::aSize)), sizeBefore);
    for (auto* param : inside (*p).params)
        EXPECT_TRUE (std::isfinite (param->getValue()));
}

TEST (PresetFiles, UnreadableFilesReadAsNothing)
{
    auto writer = makeProcessor();
    const auto folder = scratchFolder ("bad");
    const auto good = folder.getChildFile ("good.morvast");
    ASSERT_TRUE (savePresetFile (*writer, good));
    const auto goodText = good.loadFileAsString();

    // 100,000 nested opening tags with no closing ones; a parser that recursed once per level
    // could run out of stack.
    const auto deep = juce::String::repeatedString ("<VELK_MORVAST>", 100000);

    const auto write = [&folder] (const char* name, const juce::String& text) {
        auto file = folder.getChildFile (name);
        file.replaceWithText (text);
        return file;
    };
    const auto part = folder.getChildFile ("thing.part");
    ASSERT_TRUE (savePartFile (part, "THING", makeIdeal (Ideal::bell, 300.0f)));
    auto oversized = folder.getChildFile ("big.morvast");
    {
        // The stream lives in its own block so that it is flushed and closed before the file is
        // read. It puts 9 blocks of 1 MiB of spaces into the text of a good preset, which makes
        // the file over 9 million bytes long.
        juce::FileOutputStream out (oversized);
        out.writeText (goodText.substring (0, 200), false, false, nullptr);
        for (int i = 0; i < 9; ++i)
            out.writeRepeatedByte (' ', 1 << 20);
        out.writeText (goodText.substring (200), false, false, nullptr);
    }

    const std::vector<std::pair<const char*, juce::File>> files = {
        { "missing", folder.getChildFile ("nothing here.morvast") },
        { "a folder", folder },
        { "empty", write ("empty.morvast", "") },
        { "garbage", write ("garbage.morvast", "\x01\x02 not xml at all <<<") },
        { "truncated", write ("cut.morvast", goodText.substring (0, goodText.length() / 3)) },
        { "other root", write ("other.morvast", goodText.replace ("VELK_MORVAST", "VELK_OTHER")) },
        { "part file", part },
        { "too deep", write ("deep.morvast", deep) },
        { "oversized", oversized },
    };

    auto p = makeProcessor();
    ParamValues values {};
    // The outputs start with recognisable contents. A failed read must leave them as they were, so
    // a caller never ends up with half a preset.
    values.fill (42.0f);
    VelkMorvastProcessor::Score score;
    score.presetName = "UNTOUCHED";
    score.pattern.velocity[1][1] = 0.5f;
    for (const auto& [name, file] : files)
    {
        SCOPED_TRACE (name);
        EXPECT_FALSE (p->readPresetFile (file, values, score));
        EXPECT_EQ (values[0], 42.0f);
        EXPECT_EQ (values[289], 42.0f);
        EXPECT_EQ (score.presetName, "UNTOUCHED");
        EXPECT_EQ (score.pattern.velocity[1][1], 0.5f);
    }
    // The same processor and outputs still accept a good file, so the refusals above come from the
    // files themselves.
    EXPECT_TRUE (p->readPresetFile (good, values, score));
}

TEST (PresetFiles, UserListsHoldTheirOwnKindDirectlyInTheirFolder)
{
    const auto presets = VelkMorvastProcessor::getUserPresetFolder();
    const auto kits = VelkMorvastProcessor::getUserKitFolder();
    const auto sequences = VelkMorvastProcessor::getUserSequenceFolder();
    for (const auto& folder : { presets, kits, sequences })
    {
        folder.deleteRecursively();
        // Only the parent is created again. The three lists are first asked for folders that do
        // not exist and have to come back empty.
        EXPECT_TRUE (folder.getParentDirectory().createDirectory());
    }
    EXPECT_TRUE (VelkMorvastProcessor::getUserPresetFiles().isEmpty());
    EXPECT_TRUE (VelkMorvastProcessor::getUserKitFiles().isEmpty());
    EXPECT_TRUE (VelkMorvastProcessor::getUserSequenceFiles().isEmpty());

    // Creating "sub" also creates the folder above it, which the files written below need.
    for (const auto& folder : { presets, kits, sequences })
        ASSERT_TRUE (folder.getChildFile ("sub").createDirectory());
    for (const char* name : { "one.morvast", "two.morvast", "stray.morvastkit", "notes.txt", ".hidden.morvast" })
        presets.getChildFile (name).replaceWithText ("x");
    presets.getChildFile ("sub").getChildFile ("deep.morvast").replaceWithText ("x");
    // A folder whose name ends in the preset extension must not be listed as a file.
    presets.getChildFile ("folder.morvast").createDirectory();
    kits.getChildFile ("k.morvastkit").replaceWithText ("x");
    kits.getChildFile ("p.morvast").replaceWithText ("x");
    sequences.getChildFile ("s.morvastseq").replaceWithText ("x");

    // Hidden files (a save's temporary file left by a crash) are not the user's presets.
    const auto names = [] (const juce::Array<juce::File>& files) {
        juce::StringArray out;
        for (const auto& f : files)
            out.add (f.getFileName());
        // Sorted because the lists promise no order here, only their contents.
        out.sort (true);
        return out.joinIntoString (",");
    };
    EXPECT_EQ (names (VelkMorvastProcessor::getUserPresetFiles()), "one.morvast,two.morvast");
    // The preset placed in the kit folder is left out: a list goes by the extension as well as by
    // the folder.
    EXPECT_EQ (names (VelkMorvastProcessor::getUserKitFiles()), "k.morvastkit");
    EXPECT_EQ (names (VelkMorvastProcessor::getUserSequenceFiles()), "s.morvastseq");
}

TEST (PresetFiles, ProposedFilesStayInTheirFolder)
{
    auto p = makeProcessor();
    // The names try to climb out of the folder, contain separators or are empty. The plain pair
    // has to stay last, because the two checks after the loop use the names it leaves in the
    // score.
    const struct { const char* preset; const char* kit; } cases[] = {
        { "../../evil", "" }, { "a/b\\c", "../x" }, { "..", ".." }, { "", "" }, { "MY KICK", "DRUMS" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.preset);
        inside (*p).score.presetName = c.preset;
        inside (*p).score.kitName = c.kit;
        inside (*p).score.sequenceName = {};
        const auto preset = proposedPresetFile (*p);
        const auto kit = proposedHalfFile (*p, false);
        const auto seq = proposedHalfFile (*p, true);
        // Comparing the parent folder proves that separators and ".." in a name have lost their
        // meaning as a path: "../../evil" still yields a file directly inside the preset folder.
        EXPECT_EQ (preset.getParentDirectory(), VelkMorvastProcessor::getUserPresetFolder());
        EXPECT_EQ (kit.getParentDirectory(), VelkMorvastProcessor::getUserKitFolder());
        EXPECT_EQ (seq.getParentDirectory(), VelkMorvastProcessor::getUserSequenceFolder());
        EXPECT_TRUE (preset.hasFileExtension ("morvast"));
        EXPECT_TRUE (kit.hasFileExtension ("morvastkit"));
        EXPECT_TRUE (seq.hasFileExtension ("morvastseq"));
    }
    EXPECT_EQ (proposedHalfFile (*p, false).getFileName(), "DRUMS.morvastkit");
    EXPECT_EQ (proposedHalfFile (*p, true).getFileName(), "MY KICK.morvastseq");   // no sequence name: the preset's
}

// Presets, kits and sequences are read by one reader; XML that froze or crashed the framework's
// parser reads as nothing in each.
TEST (PresetFiles, HostileXmlReadsAsNothing)
{
    const auto folder = scratchFolder ("hostile");
    auto p = makeProcessor();
    ParamValues values {};
    values.fill (42.0f);
    VelkMorvastProcessor::Score score;
    score.presetName = "UNTOUCHED";
    for (const auto& [name, text] : velk::test::hostileXmlTexts ("<VELK_MORVAST presetName=\"HOSTILE\">", "VELK_MORVAST"))
        for (const char* extension : { ".morvast", ".morvastkit", ".morvastseq" })
        {
            SCOPED_TRACE (juce::String (name) + extension);
            // Each text overwrites the file of the one before, so replaceWithText is asserted: a
            // failed write would test the previous text again.
            const auto file = folder.getChildFile (juce::String ("hostile") + extension);
            ASSERT_TRUE (file.replaceWithText (text));
            EXPECT_FALSE (p->readPresetFile (file, values, score));
            // As with the unreadable files above, a refused read leaves the caller's values and
            // score untouched.
            EXPECT_EQ (values[0], 42.0f);
            EXPECT_EQ (score.presetName, "UNTOUCHED");
        }
}
