#include <iterator>
#include <gtest/gtest.h>

#include "support/ProcessorFixture.h"

using velk::morvast::MidiMap;
using velk::test::makeProcessor;

// The map file as a restored state leaves it: never written by a restore, never made for a processor
// that has no links, written by a learn with everything it holds, and a failed write said on the
// status line.

namespace
{
juce::File mapFile()
{
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory)
        .getChildFile ("Oskelane").getChildFile ("VELK MORVAST").getChildFile ("MIDI Map.xml");
}

// The plug-in state of a fresh processor holding the given links (channel 1, controller cc, action 1).
juce::MemoryBlock stateWithLinks (std::initializer_list<int> controllers)
{
    auto source = makeProcessor();
    juce::ValueTree links ("MIDI_MAP");
    for (const int cc : controllers)
        links.appendChild (juce::ValueTree ("LINK", { { "channel", 1 }, { "cc", cc }, { "action", 1 } }), nullptr);
    EXPECT_TRUE (source->getMidiMap().fromTree (links, false));
    juce::MemoryBlock block;
    source->getStateInformation (block);
    return block;
}

void restore (VelkMorvastProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

class MidiMapFile : public ::testing::Test
{
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        const auto folder = mapFile().getParentDirectory();
        if (folder.existsAsFile())
            folder.deleteFile();
        folder.deleteRecursively();
    }
};
} // namespace

namespace
{
// Learns NEXT PAD on a controller of channel 1, which writes the map file.
void learnNextPad (VelkMorvastProcessor& p, int cc)
{
    ASSERT_TRUE (p.getMidiMap().armLearn (MidiMap::actionBase + MidiMap::nextPad));
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, cc, 64), 0);
    p.getMidiMap().handleMidi (midi);
    inside (p).runMidi();
}

// The map file's LINK elements, each as its XML text.
juce::StringArray linksInFile (const juce::File& file)
{
    juce::StringArray links;
    if (const auto xml = juce::parseXML (file))
        for (const auto* link : xml->getChildIterator())
            links.add (link->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
    return links;
}
} // namespace

// A restore over a map file that cannot be read leaves it as it is (the state's links play); the next
// learn keeps it beside itself before writing, and says so.
TEST_F (MidiMapFile, ARestoreOverADamagedFileLeavesItForTheNextLearn)
{
    const juce::String damaged ("<MIDI_MAP><LINK channel=\"1\" cc=\"4\" action=\"1/></MIDI_MAP>");
    ASSERT_TRUE (mapFile().getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (mapFile().replaceWithText (damaged));
    auto p = makeProcessor();
    juce::StringArray statuses;
    p->setStatusListener ([&statuses] (const juce::String& text) { statuses.add (text); });

    restore (*p, stateWithLinks ({ 7 }));
    EXPECT_TRUE (statuses.isEmpty());
    EXPECT_EQ (mapFile().loadFileAsString(), damaged);
    EXPECT_EQ (p->getMidiMap().getLinks().size(), 1u);

    learnNextPad (*p, 8);
    ASSERT_EQ (statuses.size(), 1);
    EXPECT_TRUE (statuses[0].endsWith ("  |  UNREADABLE FILE KEPT AS MIDI MAP.DAMAGED.XML")) << statuses[0];
    EXPECT_EQ (mapFile().getSiblingFile ("MIDI Map.damaged.xml").loadFileAsString(), damaged);
    EXPECT_EQ (linksInFile (mapFile()).size(), 2);
}

TEST_F (MidiMapFile, AProcessorWithoutLinksMakesNoFile)
{
    const auto empty = stateWithLinks ({});
    auto p = makeProcessor();
    restore (*p, empty);
    restore (*p, empty);
    EXPECT_FALSE (mapFile().exists());
    EXPECT_FALSE (mapFile().getParentDirectory().exists());
}

// The map file is the user's: a restored state (at start, from a host's project, from a preset) never
// writes it, and the links in play are the file's, known and unknown alike. A later learn keeps them all.
TEST_F (MidiMapFile, ARestoreLeavesTheMapFileAsItIs)
{
    const juce::String known = "<LINK channel=\"1\" cc=\"1\" action=\"1\"/>";
    const juce::String laterParameter = "<LINK channel=\"2\" cc=\"5\" param=\"p1Shimmer\"/>";
    const juce::String laterAction = "<LINK channel=\"3\" cc=\"6\" action=\"17\"/>";
    const auto text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MIDI_MAP>\n  " + known + "\n  " + laterParameter
                      + "\n  " + laterAction + "\n</MIDI_MAP>\n";
    ASSERT_TRUE (mapFile().getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (mapFile().replaceWithText (text));
    const auto bytes = [] { juce::MemoryBlock b; mapFile().loadFileAsData (b); return b; };
    const auto before = bytes();

    const struct { const char* name; juce::MemoryBlock state; } states[] = {
        { "no links", stateWithLinks ({}) },
        { "other links", stateWithLinks ({ 7, 9 }) },
        { "a link on the file's controller", stateWithLinks ({ 1 }) },
    };
    auto p = makeProcessor();
    juce::StringArray statuses;
    p->setStatusListener ([&statuses] (const juce::String& status) { statuses.add (status); });
    for (const auto& s : states)
    {
        SCOPED_TRACE (s.name);
        restore (*p, s.state);
        EXPECT_TRUE (bytes() == before);
        ASSERT_EQ (p->getMidiMap().getLinks().size(), 1u);   // the file's one known link plays
        EXPECT_EQ (p->getMidiMap().getLinks()[0].target, MidiMap::actionBase + 1);
        EXPECT_EQ (p->getMidiMap().getLinks()[0].cc, 1);
    }
    EXPECT_TRUE (statuses.isEmpty()) << statuses.joinIntoString (" / ");

    // A link changed in another instance since this one started is the one taken at the next restore.
    const auto moved = text.replace ("cc=\"1\"", "cc=\"2\"");
    ASSERT_TRUE (mapFile().replaceWithText (moved));
    const auto movedBytes = bytes();
    restore (*p, stateWithLinks ({ 7 }));
    ASSERT_EQ (p->getMidiMap().getLinks().size(), 1u);
    EXPECT_EQ (p->getMidiMap().getLinks()[0].cc, 2);
    EXPECT_TRUE (bytes() == movedBytes);

    // A learn writes the file: what it learned, the file's known link and the two it does not know.
    learnNextPad (*p, 30);
    const auto links = linksInFile (mapFile());
    EXPECT_TRUE (links.contains ("<LINK channel=\"1\" cc=\"2\" action=\"1\"/>")) << links.joinIntoString ("\n");
    EXPECT_TRUE (links.contains ("<LINK channel=\"1\" cc=\"30\" action=\"3\"/>")) << links.joinIntoString ("\n");
    EXPECT_TRUE (links.contains (laterParameter)) << links.joinIntoString ("\n");
    EXPECT_TRUE (links.contains (laterAction)) << links.joinIntoString ("\n");
    EXPECT_EQ (links.size(), 4);
}

// With no map file to read (a project brought from another machine) the state's links play, in memory:
// the file is made only when the user learns or forgets a link.
TEST_F (MidiMapFile, WithoutAFileTheStatesLinksPlayUntilALearn)
{
    auto p = makeProcessor();
    for (int i = 0; i < 3; ++i)
        restore (*p, stateWithLinks ({ 7, 9 }));
    EXPECT_EQ (p->getMidiMap().getLinks().size(), 2u);
    EXPECT_FALSE (mapFile().exists());

    learnNextPad (*p, 11);
    EXPECT_EQ (linksInFile (mapFile()).size(), 3);
}

// A write that fails is said on the status line; the links in memory stay.
TEST_F (MidiMapFile, AFailedWriteIsSaidOnTheStatusLine)
{
    auto p = makeProcessor();
    juce::StringArray statuses;
    p->setStatusListener ([&statuses] (const juce::String& text) { statuses.add (text); });

    // A file stands where the product folder should be: the folder cannot be made.
    const auto folder = mapFile().getParentDirectory();
    ASSERT_TRUE (folder.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (folder.replaceWithText ("in the way"));

    learnNextPad (*p, 7);
    ASSERT_EQ (statuses.size(), 1);
    EXPECT_TRUE (statuses[0].contains ("NOT SAVED")) << statuses[0];
    EXPECT_EQ (p->getMidiMap().getLinks().size(), 1u);   // the links in memory stay
    EXPECT_EQ (folder.loadFileAsString(), "in the way");
}

// A map file that cannot be read reads as no links, as before, but the next learn keeps it beside
// itself before writing the new map, says so once, and never writes over a copy kept earlier.
TEST_F (MidiMapFile, ADamagedFileIsKeptBeforeTheFirstRewrite)
{
    const juce::String good ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><MIDI_MAP><LINK channel=\"1\" cc=\"1\" action=\"1\"/>"
                             "<LINK channel=\"1\" cc=\"2\" action=\"2\"/><LINK channel=\"1\" cc=\"3\" action=\"3\"/></MIDI_MAP>");
    const struct
    {
        const char* damage;
        juce::String text;
    } cases[] = {
        { "one missing quote", good.replace ("cc=\"2\"", "cc=\"2") },
        { "cut short", good.substring (0, 80) },
        { "another root", "<PROPERTIES><VALUE name=\"a\" val=\"1\"/></PROPERTIES>" },
        { "too long", good + juce::String::repeatedString (" ", (int) MidiMap::maxFileBytes) },
    };
    const char* kept[] = { "MIDI Map.damaged.xml", "MIDI Map.damaged 2.xml", "MIDI Map.damaged 3.xml", "MIDI Map.damaged 4.xml" };
    const auto folder = mapFile().getParentDirectory();

    int controller = 20;
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE (cases[i].damage);
        ASSERT_TRUE (folder.createDirectory().wasOk());
        ASSERT_TRUE (mapFile().replaceWithText (cases[i].text));
        auto p = makeProcessor();
        EXPECT_TRUE (p->getMidiMap().getLinks().empty());
        juce::StringArray statuses;
        p->setStatusListener ([&statuses] (const juce::String& text) { statuses.add (text); });

        for (int learn = 0; learn < 2; ++learn)
        {
            ASSERT_TRUE (p->getMidiMap().armLearn (MidiMap::actionBase + MidiMap::nextPad));
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::controllerEvent (2, ++controller, 64), 0);
            p->getMidiMap().handleMidi (midi);
            inside (*p).runMidi();
        }
        ASSERT_EQ (statuses.size(), 2);
        EXPECT_TRUE (statuses[0].endsWith ("  |  UNREADABLE FILE KEPT AS " + juce::String (kept[i]).toUpperCase())) << statuses[0];
        EXPECT_FALSE (statuses[1].contains ("KEPT")) << statuses[1];
        EXPECT_FALSE (statuses[1].contains ("NOT SAVED")) << statuses[1];

        juce::MemoryBlock keptBytes;
        ASSERT_TRUE (folder.getChildFile (kept[i]).loadFileAsData (keptBytes));
        EXPECT_TRUE (keptBytes == juce::MemoryBlock (cases[i].text.toRawUTF8(), cases[i].text.getNumBytesAsUTF8()));
        for (size_t earlier = 0; earlier < i; ++earlier)
            EXPECT_EQ (folder.getChildFile (kept[earlier]).getSize(), (juce::int64) cases[earlier].text.getNumBytesAsUTF8());
        EXPECT_FALSE (folder.getChildFile (i + 1 < std::size (kept) ? kept[i + 1] : "MIDI Map.damaged 5.xml").exists());

        // The new map holds what was learned, and a fresh processor reads it.
        EXPECT_TRUE (mapFile().loadFileAsString().contains ("cc=\"" + juce::String (controller) + "\""));
        EXPECT_EQ (makeProcessor()->getMidiMap().getLinks(), p->getMidiMap().getLinks());
    }
}


// Links a later version wrote (a parameter or an action this version does not know) are kept in the
// file as they were when it is rewritten, after the links this version knows; one whose controller
// has been learned for something else since gives way to the new link for good (here NEXT PAD, learned
// on it and then moved on to another controller).
TEST_F (MidiMapFile, LinksThisVersionDoesNotKnowSurviveARewrite)
{
    const juce::String known = "<LINK channel=\"1\" cc=\"1\" action=\"1\"/>";
    const juce::String laterParameter = "<LINK channel=\"2\" cc=\"5\" param=\"p1Shimmer\" curve=\"log\"/>";
    const juce::String laterAction = "<LINK channel=\"3\" cc=\"6\" action=\"17\"/>";
    const juce::String overtaken = "<LINK channel=\"1\" cc=\"9\" action=\"12\"/>";
    ASSERT_TRUE (mapFile().getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (mapFile().replaceWithText ("<MIDI_MAP>" + known + laterParameter + laterAction + overtaken + "</MIDI_MAP>"));

    auto p = makeProcessor();
    ASSERT_EQ (p->getMidiMap().getLinks().size(), 1u);
    learnNextPad (*p, 9);
    learnNextPad (*p, 10);

    const auto links = linksInFile (mapFile());
    juce::StringArray expected;
    expected.addArray ({ known, "<LINK channel=\"1\" cc=\"10\" action=\"3\"/>", laterParameter, laterAction });
    EXPECT_EQ (links.joinIntoString ("\n"), expected.joinIntoString ("\n"));

    // Carried through a state as well: a processor restored from this one where no map file is writes
    // them back at its first learn (which moves NEXT PAD on to the controller it learned).
    juce::MemoryBlock state;
    p->getStateInformation (state);
    ASSERT_TRUE (mapFile().deleteFile());
    auto restored = makeProcessor();
    restore (*restored, state);
    EXPECT_FALSE (mapFile().exists());
    learnNextPad (*restored, 11);
    expected.set (1, "<LINK channel=\"1\" cc=\"11\" action=\"3\"/>");
    EXPECT_EQ (linksInFile (mapFile()).joinIntoString ("\n"), expected.joinIntoString ("\n"));
}

// A map file that is a symbolic link (a dotfiles folder) is written where the link leads, and the link
// stays.
TEST_F (MidiMapFile, ASymlinkedMapIsUpdatedThroughItsLink)
{
    const auto dotfiles = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("dotfiles");
    ASSERT_TRUE (dotfiles.createDirectory().wasOk());
    const auto real = dotfiles.getChildFile ("MIDI Map.xml");
    ASSERT_TRUE (real.replaceWithText ("<MIDI_MAP><LINK channel=\"1\" cc=\"1\" action=\"1\"/></MIDI_MAP>"));
    ASSERT_TRUE (mapFile().getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (real.createSymbolicLink (mapFile(), false));

    auto p = makeProcessor();
    ASSERT_EQ (p->getMidiMap().getLinks().size(), 1u);
    learnNextPad (*p, 30);

    EXPECT_TRUE (mapFile().isSymbolicLink());
    EXPECT_EQ (mapFile().getLinkedTarget(), real);
    EXPECT_TRUE (real.loadFileAsString().contains ("cc=\"30\""));
    EXPECT_EQ (makeProcessor()->getMidiMap().getLinks().size(), 2u);
    real.deleteFile();
}
