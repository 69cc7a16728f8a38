#include <gtest/gtest.h>

#include "support/ProcessorFixture.h"

using velk::MidiMap;
using velk::test::makeProcessor;

// The map file as a restored state leaves it: written only when the links change, never made for a
// processor that has no links, and a failed write said on the status line.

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
    EXPECT_TRUE (source->midiMap->fromTree (links, false));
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

TEST_F (MidiMapFile, AProcessorWithoutLinksMakesNoFile)
{
    const auto empty = stateWithLinks ({});
    auto p = makeProcessor();
    restore (*p, empty);
    restore (*p, empty);
    EXPECT_FALSE (mapFile().exists());
    EXPECT_FALSE (mapFile().getParentDirectory().exists());
}

TEST_F (MidiMapFile, RestoringTheSameLinksAgainWritesNothing)
{
    const auto one = stateWithLinks ({ 7 });
    auto p = makeProcessor();
    restore (*p, one);
    ASSERT_TRUE (mapFile().existsAsFile());
    EXPECT_TRUE (mapFile().loadFileAsString().contains ("cc=\"7\""));

    // Taken away behind the map's back: the same links restored again do not bring it back.
    ASSERT_TRUE (mapFile().deleteFile());
    for (int i = 0; i < 20; ++i)
        restore (*p, one);
    EXPECT_FALSE (mapFile().exists());

    // Other links are written, once.
    restore (*p, stateWithLinks ({ 7, 9 }));
    ASSERT_TRUE (mapFile().existsAsFile());
    EXPECT_TRUE (mapFile().loadFileAsString().contains ("cc=\"9\""));
    ASSERT_TRUE (mapFile().deleteFile());
    restore (*p, stateWithLinks ({ 7, 9 }));
    EXPECT_FALSE (mapFile().exists());
}

TEST_F (MidiMapFile, AFailedWriteIsSaidOnTheStatusLine)
{
    auto p = makeProcessor();
    juce::StringArray statuses;
    p->onStatus = [&statuses] (const juce::String& text) { statuses.add (text); };

    // A file stands where the product folder should be: the folder cannot be made.
    const auto folder = mapFile().getParentDirectory();
    ASSERT_TRUE (folder.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (folder.replaceWithText ("in the way"));

    const auto one = stateWithLinks ({ 7 });
    restore (*p, one);
    EXPECT_EQ (statuses, juce::StringArray { "MIDI LEARN  |  LINKS NOT SAVED" });
    EXPECT_EQ (p->midiMap->getLinks().size(), 1u);   // the links in memory stay
    EXPECT_EQ (folder.loadFileAsString(), "in the way");

    // Still unsaved, so the next restore of the same links tries again, and succeeds once the way is clear.
    ASSERT_TRUE (folder.deleteFile());
    restore (*p, one);
    EXPECT_TRUE (mapFile().existsAsFile());
    EXPECT_EQ (statuses.size(), 1);
}
